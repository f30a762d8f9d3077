#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The page scripts a web view understands. There is no script engine: a
// script is read as a whole and is understood only when every statement in
// it has one of these forms (any spacing, either kind of quotes).
//
//   document.body.style.color = <value>
//   document.getElementsByTagName('body')[0].style.color = <value>
//   ... .style.webkitTextSizeAdjust = <value>              (either target)
//       -> SetBodyStyle ("color" / "-webkit-text-size-adjust", value)
//   var <object> = { <member>: function(<p>) { window.location = '<prefix>' + <p>; } };
//       (also window.location.href, document.location, location)
//       -> DefineBridge: a call <object>.<member>(x) navigates to prefix + x
//   document.getElementsByName('viewport')[0].content = '<text>'
//   document.getElementsByName('viewport')[0].setAttribute('content', '<text>')
//       -> SetViewport
//
// A <value> is a quoted text or a number, used as its text (a colour number
// such as 252230 is a colour without its "#", as old pages write them).
struct WebScriptCommand {
    enum class Kind { SetBodyStyle, DefineBridge, SetViewport };
    Kind kind = Kind::SetBodyStyle;
    std::string property;  // SetBodyStyle: the CSS property
    std::string value;     // SetBodyStyle: the value; SetViewport: the content
    std::string objectName, memberName, prefix;  // DefineBridge
};

// A call of a bridge member from an element's onclick attribute:
// "window.JsUseJave.setImgSrc(this.src)" or without "window.".
struct WebBridgeCall {
    std::string objectName;
    std::string memberName;
    // "this.<attribute>" (src, href, id...) or a quoted text.
    std::optional<std::string> thisProperty;
    std::string literal;
};

class WebScript {
public:
    // None: not understood as a whole (nothing of it is to be applied).
    static std::optional<std::vector<WebScriptCommand>> parse(std::string_view script);
    static std::optional<WebBridgeCall> parseBridgeCall(std::string_view onclick);
    // What the script gives back as text, as an engine would: the value of
    // its last statement ("" for a declaration).
    static std::string resultOf(const std::vector<WebScriptCommand>& commands);
};

}  // namespace platform
