// The terminal page: construction, shut-down, page element access and the shared port rule.
#include "DieSeite.h"

#include "Messages.h"
#include "SDebug.h"
#include "STimer.h"

// The minimum firmware starts at 25 (V2.5, digits without the dot); tickBusy and timerStarted
// start cleared, so the first onPageComplete may start the tick.
DieSeite::DieSeite() : minFirmwareVersion(25), tickBusy(0), timerStarted(0) {}

DieSeite::~DieSeite() {
    // Closing dispatches events; neither a tick nor a page command may open the port meanwhile.
    globalTimer().removeTimers(this);
    Guard closing(*this);
    close(0);
}

void DieSeite::onHtmlShown() {
    // Each time the page view writes the page, the page-complete work runs again.
    onPageComplete();
}

SString DieSeite::chosenPort() {
    SString port = getElementValue("port");
    // The select's "nix" entry becomes an empty name: "COM3" stays "COM3", "nix" gives "".
    return port == "nix" ? SString() : port;
}

SString DieSeite::statusHtml(Status kind, const SString& text, bool boldError) {
    // Status::none adds no markup at all, so the text is set exactly as given.
    if (kind == Status::none) return text;
    // For example, Status::error with "Timeout" and no boldError gives "<font
    // class='msgError'>Timeout</font>".
    SString html(kind == Status::ok ? "<font class='msgOK'>" : "<font class='msgError'>");
    if (kind == Status::ok || boldError) html.append("<b>");
    html.append(text, text.getLength());
    return html.append("</font>");
}

SString DieSeite::setStatus(const SString& areaId, Status kind, const SString& text, bool boldError) {
    const SString html = statusHtml(kind, text, boldError);
    // The markup is returned even when the area is missing from the page and nothing was set.
    setElementHtml(areaId, html);
    return html;
}

void DieSeite::traceWith(const char* head, const SString& data) {
    SString line(head);
    globalDebug().trace(line.append(data));
}

void DieSeite::showBusy(const SString& statusId, const SString& command) {
    // The busy text is shown in the error look, not bold, since boldError stays false.
    setStatus(statusId, Status::error, messageText(Message::busy));
    SString line("DieSeite::onBeforeNavigate2(..) besetzt, abgewiesen: ");
    line.append(command, command.getLength());
    // The trace carries the refused command's full URL, so the log shows which request was turned
    // away.
    globalDebug().trace(line);
}

// ---- page elements ------------------------------------------------------------------------------

SString DieSeite::getElementValue(const SString& id) {
    SString value;
    SHtmlElement element;
    // A missing element yields an empty value.
    if (!element.attachById(getDocument(), id)) return value;
    SHtmlInputElement input;
    // An input element is tried first, then a select; an element that is neither yields an empty
    // value.
    if (input.attach(element.getPointer())) {
        input.getValue(value);
        return value;
    }
    SHtmlSelectElement select;
    if (select.attach(element.getPointer())) select.getValue(value);
    return value;
}

int DieSeite::setElementValue(const SString& id, const SString& value) {
    SHtmlElement element;
    // Returns 0 for a missing element or for one that is neither an input nor a select; otherwise
    // the setter's own result.
    if (!element.attachById(getDocument(), id)) return 0;
    SHtmlInputElement input;
    if (input.attach(element.getPointer())) return input.setValue(value);
    SHtmlSelectElement select;
    if (select.attach(element.getPointer())) return select.setValue(value);
    return 0;
}

SString DieSeite::getElementText(const SString& id) {
    SString text;
    SHtmlElement element;
    if (element.attachById(getDocument(), id)) element.getInnerText(text);
    return text;
}

int DieSeite::setElementText(const SString& id, const SString& text) {
    SHtmlElement element;
    if (!element.attachById(getDocument(), id)) return 0;
    return element.setInnerText(text);
}

int DieSeite::setElementHtml(const SString& id, const SString& html) {
    SHtmlElement element;
    if (!element.attachById(getDocument(), id)) return 0;
    return element.setInnerHTML(html);
}

int DieSeite::isElementChecked(const SString& id) {
    SHtmlInputElement input;
    int checked = 0;
    if (input.attachById(getDocument(), id)) input.getStatus(checked);
    // Any nonzero status becomes 1; a missing element counts as unchecked (0).
    return checked != 0 ? 1 : 0;
}

SString DieSeite::getElementDisplay(const SString& id) {
    SString display;
    SHtmlElement element;
    // A missing element yields an empty display text.
    if (!element.attachById(getDocument(), id)) return display;
    IHTMLStyle* found = nullptr;
    element.getStyle(&found);
    SHtmlStyle style;
    style.take(found);
    style.getDisplay(display);
    return display;
}
