#pragma once

#include "OleTypes.h"
#include "PageModel.h"

// The browser navigated to about:blank, as the view does before it writes a page, and the
// document it then holds (one reference for the caller; nullptr when there is none).
inline IDispatch* blankDocument(IWebBrowser2* web) {
    VARIANT url;
    VariantInit(&url);
    url.vt = VT_BSTR;
    url.bstrVal = SysAllocString(u"about:blank");
    web->Navigate2(&url, nullptr, nullptr, nullptr, nullptr);
    VariantClear(&url);
    IDispatch* document = nullptr;
    web->get_Document(&document);
    return document;
}
