/*
 * Looks up each message's localisable literal by its position in a table, and turns a failed port
 * session or a failed exchange into the message that explains it. The table is indexed directly by
 * the enumeration value, so the order of its entries must follow the order of the enumerators. The
 * size check below catches a wrong count but not two swapped entries. sessionText and
 * exchangeFailedText only choose a message and hand on messageText's pointer, so every caller gets
 * a string literal that lasts for the whole run.
 */
#include "Messages.h"

#include "PortSession.h"
#include "SComPort.h"

namespace {

// In the order of the enumeration.
const char* const texts[] = {
    "\xB3\xB3"
    "Error01\xB3\xB3"
    "Fehler beim Senden der Daten.",
    "\xB3\xB3"
    "Error02\xB3\xB3"
    "Fehler bei der Ausf\xFChrung.",
    "\xB3\xB3"
    "Error04\xB3\xB3"
    "Unerwartete R\xFC"
    "ckgabewerte",
    "\xB3\xB3"
    "Error05\xB3\xB3"
    "Es wurde kein Zyntra gefunden.",
    "\xB3\xB3"
    "Error06\xB3\xB3"
    "Fehler beim Einstellen der SPI-Geschwindigkeit.",
    "\xB3\xB3"
    "Error07\xB3\xB3"
    "Fehler beim Ermitteln der aktuellen der SPI-Geschwindigkeit.",
    "\xB3\xB3"
    "Error08\xB3\xB3"
    "Fehler beim wieder Einstellen der SPI-Geschwindigkeit.",
    "\xB3\xB3"
    "Error09\xB3\xB3"
    "Der COM-Port konnte nicht ge\xF6"
    "ffnet werden.",
    "\xB3\xB3"
    "Error10\xB3\xB3"
    "Die Antwort kam nicht vollst\xE4ndig an: Der Empfangspuffer war voll.",
    "\xB3\xB3"
    "Error11\xB3\xB3"
    "Der Zyntra hat nicht in den Dexmode gewechselt.",
    "\xB3\xB3"
    "busy\xB3\xB3"
    "Der Zyntra ist noch mit dem letzten Befehl besch\xE4"
    "ftigt.",
    "\xB3\xB3qelPortChoice\xB3\xB3"
    "Bitte erst Port ausw\xE4hlen.",
    "\xB3\xB3qelNotFoundOnPort\xB3\xB3"
    "Es wurde kein Zyntra an diesem Port gefunden.",
    "\xB3\xB3portNoPermission\xB3\xB3"
    "Keine Berechtigung f\xFCr den Port: Ihr Benutzer geh\xF6rt nicht zur Gruppe, der das Ger\xE4t "
    "geh\xF6rt (meist dialout). Nehmen Sie ihn in diese Gruppe auf und melden Sie sich neu an.",
    "\xB3\xB3qelFirmwareOld\xB3\xB3"
    "Achtung! \nDer angeschlossene Zyntra hat eine zu alte Firmware.\nUnter www.zyntra.example finden "
    "Sie die akuelle Version.",
    "\xB3\xB3spiPartUnknown\xB3\xB3"
    "unbekannter AVR-Controller",
    "\xB3\xB3spiPartZero\xB3\xB3"
    "keiner (Signatur 000000: Das Zielsystem hat vermutlich keine Spannung.)",
    "\xB3\xB3spiPartFF\xB3\xB3"
    "keiner (Signatur FFFFFF: Vermutlich ist kein Zielsystem angeschlossen, oder es wird zu "
    "schnell getaktet.)",
    "\xB3\xB3spiPartNone\xB3\xB3"
    "keiner, keine g\xFCltige Signatur",
    "\xB3\xB3spiSetTo\xB3\xB3"
    "Diese SPI-Speed festlegen.",
    "\xB3\xB3spiGesetztAuf\xB3\xB3"
    "SPI-Geschwindigkeit eingestellt auf: ",
    "\xB3\xB3"
    "dexmodeScriptLoadError\xB3\xB3"
    "Die Skript-Datei konnte nicht gelesen werden:",
    "\xB3\xB3"
    "dexmodeScriptSaveError\xB3\xB3"
    "Die Skript-Datei konnte nicht gespeichert werden:",
    "\xB3\xB3"
    "dexmodeOutputSaveError\xB3\xB3"
    "Die Ausgabe konnte nicht gespeichert werden:",
    "\xB3\xB3"
    "dexmodeOutputDlgTitel\xB3\xB3"
    "Ausgabe speichern",
    "\xB3\xB3"
    "dexmodeOutputDlgFilter\xB3\xB3"
    "Text (*.txt)|*.txt|HTML (*.htm, *.html)|*.htm;*.html|alle Dateien|*.*",
    "\xB3\xB3"
    "dexmodeFileDlgFilter\xB3\xB3"
    "Skripte (*.txt)|*.txt|alle Dateien|*.*",
    "\xB3\xB3"
    "dexmodeFileDlgTitelLoad\xB3\xB3"
    "Skript-Datei laden",
    "\xB3\xB3"
    "dexmodeFileDlgTitelSave\xB3\xB3"
    "Skript-Datei speichern",
    "\xB3\xB3"
    "msgSprachwechsel\xB3\xB3"
    "Zum Sprachwechsel wird das Programm neu gestartet.\r\nSoll der Sprachwechsel durchgef\xFChrt "
    "werden?",
    "\xB3\xB3"
    "msgSprachwechselFehler\xB3\xB3"
    "Die Spracheinstellung konnte nicht gespeichert werden:",
    "\xB3\xB3"
    "frage\xB3\xB3"
    "Frage",
    "\xB3\xB3"
    "Ende\xB3\xB3"
    "Ende",
};
// Message::count is the enumerator after the last message, 33 here, so adding an enumerator
// without a text, or a text without an enumerator, stops the build.
static_assert(sizeof texts / sizeof texts[0] == int(Message::count), "one text per message");

}  // namespace

// The message must be below Message::count, because its value is used unchanged as the index:
// sendFailed gives the first entry and endButton the 33rd.
const char* messageText(Message message) {
    return texts[int(message)];
}

const char* sessionText(const PortSession& session) {
    // Each of the three failure reasons has a message of its own; noFailure leaves the switch and
    // reaches the empty text at the end.
    switch (session.failure()) {
    case PortSession::portNotOpened: return messageText(Message::portNotOpened);
    case PortSession::noZyntra: return messageText(Message::noZyntra);
    case PortSession::noDexmode: return messageText(Message::noDexmode);
    case PortSession::noFailure: break;
    }
    return "";
}

const char* exchangeFailedText(const SComPort& port) {
    // Only the last read's drop count decides: a single dropped byte gives answerLost, and zero
    // gives sendFailed, whatever else went wrong.
    return messageText(port.droppedInLastRead() > 0 ? Message::answerLost : Message::sendFailed);
}
