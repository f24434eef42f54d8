/*
 * Gathers small system services behind the file-system seam: error texts, environment variables,
 * special folders and program starts. A program start goes through a replaceable starter kept in a
 * function-local static; with none set, fsStartProgram starts the program.
 */
#include "SSystem.h"

#include "FileSystemSeam.h"
#include "SError.h"
#include "SFileSystem.h"

namespace {
SSystem::ProgramStarter& programStarter() {
    // Built on first use; empty until setProgramStarter sets it.
    static SSystem::ProgramStarter starter;
    return starter;
}
}  // namespace

SString SSystem::getErrorText(int errorNumber) {
    return SError::systemText(errorNumber);
}

SString SSystem::getEnvironment(const SString& name) {
    return fsEnvironment(name);
}

SString SSystem::getSpecialFolder(int folderId, bool create) {
    SString folder = fsSpecialFolder(folderId);
    // A folder is created only on request, when the id gives a path that is not a folder yet.
    if (create && !folder.isEmpty() && !fsIsFolder(folder)) SFileSystem::createFolder(folder, true);
    return folder;
}

bool SSystem::startProgram(const SString& program, const std::vector<SString>& arguments, bool quiet,
                           SString* errorText) {
    SString error;
    const ProgramStarter& starter = programStarter();
    const bool ok = starter ? starter(program, arguments, error) : fsStartProgram(program, arguments, error);
    // errorText receives the error text on success too.
    if (errorText != nullptr) *errorText = error;
    // quiet only suppresses the message box; the failure is still returned.
    if (!ok && !quiet) {
        SString text("Das Programm konnte nicht gestartet werden:\r\n");
        text.append(program, program.getLength());
        text.append("\r\n");
        text.append(error, error.getLength());
        globalError().showError(text);
    }
    return ok;
}

void SSystem::setProgramStarter(ProgramStarter starter) {
    programStarter() = std::move(starter);
}
