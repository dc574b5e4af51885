/*
 * Builds the two login pages as strings, each a middle part between the shared kHead and kTail.
 * Text passed in by callers goes through escapeHtml on its way into a page, both as element
 * content and inside a quoted attribute.
 */
#include "facebook/device_page.h"

namespace server {

namespace {

// The game's night sky behind a snow-white panel, warm yellow for the button.
constexpr const char* kHead = R"(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Norrik - development Facebook</title>
<style>
body{margin:0;min-height:100vh;display:flex;align-items:center;justify-content:center;
background:linear-gradient(#0b1a3a,#23407a);font-family:"DejaVu Sans",sans-serif;font-weight:bold}
main{background:#ffffff;border-radius:18px;padding:28px 36px;box-shadow:0 4px 0 rgba(0,0,0,.4);
color:#8b8b8b;max-width:360px}
h1{color:#d7263d;font-size:24px;margin:0 0 16px}
label{display:block;margin:12px 0 4px;font-size:16px}
input{width:100%;box-sizing:border-box;font:inherit;font-size:22px;padding:8px 10px;border-radius:10px;
border:2px solid #a9c3de;background:#d6e6f5;color:#3d3147}
button{margin-top:20px;width:100%;font:inherit;font-size:22px;padding:10px;border:0;border-radius:12px;
background:#ffd166;color:#5e3a1f;cursor:pointer}
p.notice{color:#ff2e2e}
</style></head><body><main>
)";
constexpr const char* kTail = "</main></body></html>\n";

}  // namespace

std::string escapeHtml(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    // Each character is looked at once, so the ampersands of the added entities aren't escaped
    // again: a<b becomes a&lt;b. Bytes of UTF-8 sequences pass through unchanged.
    for (char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            // Quotes matter because the user code is placed inside value="…", where a bare one
            // would end the attribute.
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&#39;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::string deviceConfirmPage(const std::string& userCode, const std::string& notice) {
    std::string page = kHead;
    page += "<h1>Log in to Norrik</h1>\n";
    if (!notice.empty()) page += "<p class=\"notice\">" + escapeHtml(notice) + "</p>\n";
    // The form has no action, so the browser posts it back to the address it came from.
    // confirmDeviceLogin reads the fields by the names user_code and name, which must stay the
    // same on both sides.
    page +=
        "<form method=\"post\">\n"
        "<label for=\"user_code\">Code shown in the game</label>\n"
        "<input id=\"user_code\" name=\"user_code\" autocomplete=\"off\" value=\"" +
        escapeHtml(userCode) +
        "\">\n"
        "<label for=\"name\">Play as</label>\n"
        "<input id=\"name\" name=\"name\" maxlength=\"32\">\n"
        "<button type=\"submit\">Continue</button>\n"
        "</form>\n";
    return page + kTail;
}

// Nothing on this page contacts the game; it learns of the login through its next poll.
std::string deviceConfirmedPage(const std::string& name) {
    std::string page = kHead;
    page += "<h1>You are in!</h1>\n<p>Logged in as " + escapeHtml(name) +
            ". Go back to the game; it carries on by itself.</p>\n";
    return page + kTail;
}

}  // namespace server
