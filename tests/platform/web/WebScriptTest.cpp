/*
 * Feeds literal script strings to `WebScript` and checks what comes back as data; no web view or
 * page is involved. `parse` turns a whole script into a list of commands, or into nothing if a
 * part of it is unfamiliar, and `resultOf` then derives the script's result from that list.
 * `parseBridgeCall` is a separate entry for the text of a click handler, which calls the object
 * that a bridge definition names.
 */
#include "platform/web/WebScript.h"

#include <gtest/gtest.h>

using namespace platform;
using Kind = WebScriptCommand::Kind;

namespace {

TEST(WebScriptTest, TheSystemsScriptsAreUnderstood)
{
    struct Case {
        const char* script;
        Kind kind;
        const char* property;
        const char* value;
    };
    // The pairs differ in quotes, spaces and the closing semicolon, and must still give the same
    // kind of command. A colour may stand without quotes, as in `color=252230`, and keeps its
    // digits as text.
    const Case cases[] = {
        {"document.body.style.color=252230", Kind::SetBodyStyle, "color", "252230"},
        {"document.body.style.color=717171", Kind::SetBodyStyle, "color", "717171"},
        {"document.body.style.color = '#ff0000';", Kind::SetBodyStyle, "color", "#ff0000"},
        {"document.getElementsByTagName('body')[0].style.webkitTextSizeAdjust='120.000000%'", Kind::SetBodyStyle,
            "-webkit-text-size-adjust", "120.000000%"},
        {"document.getElementsByTagName(\"body\")[0].style.color=\"red\"", Kind::SetBodyStyle, "color", "red"},
        {"document.getElementsByName('viewport')[0].content='width=280.000000, initial-scale=0.85, "
         "minimum-scale=0.85, maximum-scale=0.85, user-scalable=no'",
            Kind::SetViewport, "",
            "width=280.000000, initial-scale=0.85, minimum-scale=0.85, maximum-scale=0.85, user-scalable=no"},
        {"document.getElementsByName(\"viewport\")[0].setAttribute(\"content\", \"width=320\");", Kind::SetViewport,
            "", "width=320"},
    };
    for (const Case& c : cases) {
        // Names the script in a failure message, since all cases share the same assertions.
        SCOPED_TRACE(c.script);
        auto commands = WebScript::parse(c.script);
        ASSERT_TRUE(commands);
        ASSERT_EQ(commands->size(), 1u);
        EXPECT_EQ((*commands)[0].kind, c.kind);
        EXPECT_EQ((*commands)[0].property, c.property);
        EXPECT_EQ((*commands)[0].value, c.value);
        // An assignment evaluates to the value assigned, as in JavaScript.
        EXPECT_EQ(WebScript::resultOf(*commands), c.value);
    }
}

TEST(WebScriptTest, TheBridgeDefinitionAndItsCalls)
{
    // The second spelling adds spaces, a trailing comma, double quotes and `location.href`, yet
    // must give the same bridge.
    for (const char* script : {"var JsUseJave={\tsetImgSrc:function(src){window.location='image++'+src;\t}};",
             "var JsUseJave = { setImgSrc: function (src) { window.location.href = \"image++\" + src; }, };"}) {
        SCOPED_TRACE(script);
        auto commands = WebScript::parse(script);
        ASSERT_TRUE(commands);
        ASSERT_EQ(commands->size(), 1u);
        const WebScriptCommand& bridge = (*commands)[0];
        EXPECT_EQ(bridge.kind, Kind::DefineBridge);
        EXPECT_EQ(bridge.objectName, "JsUseJave");
        EXPECT_EQ(bridge.memberName, "setImgSrc");
        EXPECT_EQ(bridge.prefix, "image++");
        EXPECT_EQ(WebScript::resultOf(*commands), "");
    }

    // With `this.src` only the property's name is known here, so it is kept in `thisProperty` for
    // the caller to look up.
    auto call = WebScript::parseBridgeCall("window.JsUseJave.setImgSrc(this.src)");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->objectName, "JsUseJave");
    EXPECT_EQ(call->memberName, "setImgSrc");
    EXPECT_EQ(call->thisProperty, "src");
    auto literal = WebScript::parseBridgeCall("JsUseJave.setImgSrc('a.jpg'); return false;");
    ASSERT_TRUE(literal);
    EXPECT_FALSE(literal->thisProperty);
    EXPECT_EQ(literal->literal, "a.jpg");
    EXPECT_FALSE(WebScript::parseBridgeCall("alert(1)"));
    // A known call followed by an unknown one is refused as a whole, while the `return false;`
    // above is accepted.
    EXPECT_FALSE(WebScript::parseBridgeCall("JsUseJave.setImgSrc(this.src); steal()"));
}

TEST(WebScriptTest, AnythingElseIsNotUnderstood)
{
    // These include near misses: a known statement followed by `alert(1)`, a string without its
    // end, another tag name, and index 1 where only 0 is accepted. One unknown statement rejects
    // the known ones beside it.
    for (const char* script : {"", ";", "alert('hi')", "document.title", "document.body.style.background='red'",
             "document.body.style.color=252230; alert(1)", "document.body.innerHTML='<b>x</b>'",
             "window.location='http://example.com/'", "document.body.style.color='unterminated",
             "var x = 1;", "document.getElementsByTagName('p')[0].style.color='red'",
             "document.getElementsByName('viewport')[1].content='width=1'"}) {
        SCOPED_TRACE(script);
        EXPECT_FALSE(WebScript::parse(script));
    }
}

TEST(WebScriptTest, SeveralStatementsAreUnderstoodTogether)
{
    auto commands = WebScript::parse(
        "document.body.style.color=717171;document.getElementsByTagName('body')[0].style.webkitTextSizeAdjust='60%';");
    ASSERT_TRUE(commands);
    ASSERT_EQ(commands->size(), 2u);
    EXPECT_EQ((*commands)[1].property, "-webkit-text-size-adjust");
    // With several statements the result is that of the last one, so `60%` and not `717171`.
    EXPECT_EQ(WebScript::resultOf(*commands), "60%");
}

}  // namespace
