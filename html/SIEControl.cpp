/*
 * Hosts the browser object in a parent window. create checks the page engine, makes the browser,
 * shows it in place, takes its window, connects the event sinks through connect and loads
 * "about:blank" so that a document exists. getDocument fetches and keeps that document, and sendJS
 * and focusPage reach the page through its parent window. closeBrowser undoes create and runs from
 * the destructor.
 */
#include "SIEControl.h"

#include "SDebug.h"
#include "SError.h"

SIEControl::~SIEControl() {
    closeBrowser();
}

bool SIEControl::isSupportedVersion(const SString& version) {
    return PageEngine::versionAtLeast(version, 6, 0);
}

int SIEControl::create(HWND parentWindow) {
    PageEngine& engine = pageEngine();
    // A failed check ends the start: the box adds the engine's requirement text, and the callback,
    // when set, destroys the main window.
    if (!engine.isSupported(engine.getVersion())) {
        globalError().showError(
            SString("Ihr System erf\xFCllt leider nicht die Vorraussetzungen dieses Programms.\r\n") +
            engine.getRequirement());
        if (destroyMainWindow) destroyMainWindow();
        return 0;
    }
    created = true;
    parent = parentWindow;

    IOleObject* object = nullptr;
    HRESULT hr = pageEngine().createBrowser(&object);
    if (FAILED(hr) || object == nullptr) {
        globalDebug().traceFormat("FEHLER: SIEControl::create(..) kein Browser-Objekt, Fehler 0x%08X",
                                  unsigned(hr));
        return 0;
    }
    browserObject = object;
    SString title(parentTitle);
    // The parent's title becomes the container name given to the browser.
    browserObject->SetHostNames(title.getWide(), nullptr);
    // OLEIVERB_SHOW activates the browser in parent at rect, so setRect must come before create.
    browserObject->DoVerb(OLEIVERB_SHOW, nullptr, nullptr, -1, parent, &rect);

    // The browser's own window becomes the control's window; the framework moves and sizes it.
    IOleWindow* oleWindow = nullptr;
    if (SUCCEEDED(browserObject->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&oleWindow))) &&
        oleWindow != nullptr) {
        oleWindow->GetWindow(&window);
        oleWindow->Release();
    }

    // A failed connect leaves browserEventsPoint null and its cookie 0, which closeBrowser then
    // skips.
    browserEventsPoint = connect(browserObject, DIID_DWebBrowserEvents2,
                                 static_cast<SWebBrowserEvents2*>(this), browserEventsCookie);

    void* found = nullptr;
    // webBrowser stays null when the object has no IWebBrowser2; navigate, getDocument and the
    // navigation methods then do nothing.
    if (SUCCEEDED(browserObject->QueryInterface(IID_IWebBrowser2, &found)))
        webBrowser = static_cast<IWebBrowser2*>(found);

    // Loading "about:blank" gives the browser a document at once, so getDocument can fetch it and
    // the document sink can be connected here.
    navigate("about:blank");
    getDocument();
    if (document.isValid())
        documentEventsPoint = connect(document.getPointer(), DIID_HTMLDocumentEvents2,
                                      static_cast<SDocumentEvents2*>(this), documentEventsCookie);
    return 1;
}

// The container is released on every path; a returned point keeps one reference that the caller
// must Unadvise and Release, as closeBrowser does.
IConnectionPoint* SIEControl::connect(IUnknown* object, REFIID events, IDispatch* sink, DWORD& cookie) {
    cookie = 0;
    IConnectionPointContainer* container = nullptr;
    if (FAILED(object->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container))) ||
        container == nullptr)
        return nullptr;
    IConnectionPoint* point = nullptr;
    if (FAILED(container->FindConnectionPoint(events, &point))) point = nullptr;
    container->Release();
    if (point != nullptr && FAILED(point->Advise(sink, &cookie))) {
        point->Release();
        point = nullptr;
        cookie = 0;
    }
    return point;
}

void SIEControl::navigate(const SString& url) {
    if (webBrowser == nullptr) return;
    SString target(url);
    VARIANT address, flags, empty;
    VariantInit(&address);
    VariantInit(&flags);
    VariantInit(&empty);
    address.vt = VT_BSTR;
    address.bstrVal = SysAllocStringLen(target.getWide(), unsigned(target.getLength()));
    flags.vt = VT_INT;
    flags.intVal = navNoReadFromCache | navNoWriteToCache;
    webBrowser->Navigate2(&address, &flags, &empty, &empty, &empty);
    // Only address holds an allocation (its BSTR); flags and the empty variants need no clearing.
    VariantClear(&address);
}

SHtmlDocument2& SIEControl::getDocument() {
    // A kept document is returned at once; the browser is asked again only while the wrapper is
    // empty, so a later call can still succeed.
    if (document.isValid() || webBrowser == nullptr) return document;
    IDispatch* found = nullptr;
    // A failed call may still have set a pointer; that one is released so take receives null.
    if (FAILED(webBrowser->get_Document(&found)) && found != nullptr) {
        found->Release();
        found = nullptr;
    }
    document.take(found);
    if (!document.isValid()) globalError().showError("Das Dokument-Objekt konnte nicht ermittelt werden");
    return document;
}

int SIEControl::sendJS(const SString& script) {
    IHTMLWindow2* found = nullptr;
    getDocument().getParentWindow(&found);
    SHtmlWindow2 win;
    win.take(found);
    SVariant value;
    if (win.execScript(script, "javascript", value)) return 1;
    globalDebug().trace(SString("FEHLER: SIEControl::sendJS(..) win.execScript('") + script + "')");
    return 0;
}

// Copies byte by byte; e.g. it's <b> followed by a tab becomes 'it\'s \x3Cb>\x09', and bytes from
// 0x80 up pass unchanged.
SString SIEControl::jsString(const SString& text) {
    SString literal("'");
    for (int i = 0; i < text.getLength(); ++i) {
        const unsigned char c = (unsigned char)text.getChars()[i];
        switch (c) {
            case '\\':
                literal.append("\\\\");
                break;
            case '\'':
                literal.append("\\'");
                break;
            case '"':
                literal.append("\\\"");
                break;
            case '\r':
                literal.append("\\r");
                break;
            case '\n':
                literal.append("\\n");
                break;
            case '<':
                literal.append("\\x3C");
                break;  // no "</script>" or "<!--" in the page's script
            default:
                if (c < 0x20 || c == 0x7F)
                    literal.appendFormat("\\x%02X", c);
                else
                    literal.append(char(c));
        }
    }
    literal.append('\'');
    return literal;
}

void SIEControl::focusPage() {
    IHTMLWindow2* found = nullptr;
    getDocument().getParentWindow(&found);
    SHtmlWindow2 win;
    win.take(found);
    win.focus();
}

int SIEControl::translateAccelerator(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Return stays with the page (it submits forms and ends lines there).
    if (message == WM_KEYDOWN && wParam == VK_RETURN) return 0;
    if (browserObject == nullptr) return 0;
    void* found = nullptr;
    if (FAILED(browserObject->QueryInterface(IID_IOleInPlaceActiveObject, &found)) || found == nullptr) {
        globalDebug().trace("kein IOleInPlaceActiveObject verf\xFCgbar");
        return 0;
    }
    IOleInPlaceActiveObject* active = static_cast<IOleInPlaceActiveObject*>(found);
    // The message is rebuilt with zero time and cursor point, since the caller passes only these
    // four parts.
    MSG msg = {hwnd, message, wParam, lParam, 0, {0, 0}};
    HRESULT hr = active->TranslateAccelerator(&msg);
    active->Release();
    // Only S_OK counts as consumed; S_FALSE and errors leave the message to the caller.
    return hr == S_OK ? 1 : 0;
}

void SIEControl::closeBrowser() {
    // Sinks are unadvised before the browser and document they listen to are released, and every
    // pointer is nulled, so a second call, as from the destructor after an explicit one, does
    // nothing more.
    if (browserEventsPoint != nullptr) {
        browserEventsPoint->Unadvise(browserEventsCookie);
        browserEventsPoint->Release();
        browserEventsPoint = nullptr;
        browserEventsCookie = 0;
    }
    if (documentEventsPoint != nullptr) {
        documentEventsPoint->Unadvise(documentEventsCookie);
        documentEventsPoint->Release();
        documentEventsPoint = nullptr;
        documentEventsCookie = 0;
    }
    if (webBrowser != nullptr) {
        webBrowser->Release();
        webBrowser = nullptr;
    }
    if (browserObject != nullptr) {
        browserObject->Close(OLECLOSE_NOSAVE);
        browserObject->Release();
        browserObject = nullptr;
    }
    document.release();
}

void SIEControl::goBack() {
    if (webBrowser != nullptr) webBrowser->GoBack();
}
void SIEControl::goForward() {
    if (webBrowser != nullptr) webBrowser->GoForward();
}
void SIEControl::refresh() {
    if (webBrowser != nullptr) webBrowser->Refresh();
}
void SIEControl::stop() {
    if (webBrowser != nullptr) webBrowser->Stop();
}
