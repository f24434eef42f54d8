#pragma once

// The program's localisable texts, each key with its one German default: the language file's text
// for the key replaces the default when a string takes it in (SLanguage). A text is named here and
// nowhere else, so a key cannot end up with two defaults.
enum class Message {
    sendFailed,        // Error01
    runFailed,         // Error02
    unexpectedAnswer,  // Error04
    noZyntra,          // Error05
    spiSetFailed,      // Error06
    spiQueryFailed,    // Error07
    spiSetBackFailed,  // Error08
    portNotOpened,     // Error09
    answerLost,        // Error10
    noDexmode,         // Error11
    busy,
    portChoice,
    notFoundOnPort,
    noPermission,
    firmwareOld,
    spiPartUnknown,
    spiPartZero,
    spiPartFF,
    spiPartNone,
    spiSetTo,
    spiSetDone,
    scriptLoadError,
    scriptSaveError,
    outputSaveError,
    outputDialogTitle,
    outputDialogFilter,
    scriptDialogFilter,
    scriptDialogTitleLoad,
    scriptDialogTitleSave,
    languageChange,
    languageChangeFailed,
    question,
    endButton,
    count
};

// The localisable literal ("\xB3\xB3key\xB3\xB3default") of message.
const char* messageText(Message message);

class PortSession;
class SComPort;

// Why session did not start, as the page and the runner say it; "" for a session that did.
const char* sessionText(const PortSession& session);

// An exchange on port that failed: the answer lost bytes to a full receive buffer (answerLost), or
// a line was not written or not answered in time (sendFailed).
const char* exchangeFailedText(const SComPort& port);
