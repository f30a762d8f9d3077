/*
 * Reads scripts by matching tokens against a few fixed statement forms. tokenize() cuts the text
 * up, or gives up at the first character it has no token for, and a Reader walks the result.
 * bodyStyle(), bridge() and viewport() each try one form from the current position and put the
 * reader back when it does not fit, so that the next can try from the same place. parse() gathers
 * their commands, and parseBridgeCall() reads an onclick text with the same tools. Nothing is
 * carried out here: the results are plain data for the caller to apply.
 */
#include "platform/web/WebScript.h"

#include <cctype>

namespace platform {

namespace {

// A Text token holds the content without its quotes and with escapes resolved. Its type keeps it
// apart from a Name, so 'body' in quotes does not match the bare word body.
struct Token {
    enum class Type { Name, Number, Text, Punct, End };
    Type type = Type::End;
    std::string text;
};

// The cast matters: a byte above 127 may be a negative char, which isalnum must not be given.
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

std::optional<std::vector<Token>> tokenize(std::string_view s)
{
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (isNameChar(c) && !std::isdigit(static_cast<unsigned char>(c))) {
            size_t j = i;
            while (j < s.size() && isNameChar(s[j]))
                ++j;
            tokens.push_back({Token::Type::Name, std::string(s.substr(i, j - i))});
            i = j;
        } else if (std::isdigit(static_cast<unsigned char>(c)) || (c == '.' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            // Letters are taken along, so 12px or 0x1F is one token. The number is not evaluated,
            // its spelling is the value.
            size_t j = i;
            while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '.'))
                ++j;
            tokens.push_back({Token::Type::Number, std::string(s.substr(i, j - i))});
            i = j;
        } else if (c == '\'' || c == '"') {
            std::string text;
            size_t j = i + 1;
            bool closed = false;
            while (j < s.size()) {
                // \n and \t become a newline and a tab, any other escaped character stands for
                // itself, so \' does not close the text. A backslash at the very end is taken as
                // text, and the string then counts as unclosed.
                if (s[j] == '\\' && j + 1 < s.size()) {
                    char e = s[j + 1];
                    text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                    j += 2;
                } else if (s[j] == c) {
                    closed = true;
                    ++j;
                    break;
                } else {
                    text += s[j++];
                }
            }
            if (!closed)
                return std::nullopt;
            tokens.push_back({Token::Type::Text, text});
            i = j;
        } else if (std::string_view(".=;()[]{},:+").find(c) != std::string_view::npos) {
            tokens.push_back({Token::Type::Punct, std::string(1, c)});
            ++i;
        } else {
            return std::nullopt;
        }
    }
    return tokens;
}

// Reads a token list from left to right; every match moves on, a failed one
// leaves the position where it was.
class Reader {
public:
    explicit Reader(const std::vector<Token>& tokens)
        : tokens_(tokens)
    {
    }
    bool atEnd() const { return pos_ >= tokens_.size(); }
    size_t pos() const { return pos_; }
    // For forms made of several matches: a single failed match does not move, but the ones before
    // it did.
    void reset(size_t pos) { pos_ = pos; }

    bool punct(char c) { return take(Token::Type::Punct, std::string(1, c)); }
    bool name(const char* n) { return take(Token::Type::Name, n); }
    // "a.b.c"
    bool path(std::initializer_list<const char*> names)
    {
        size_t start = pos_;
        bool first = true;
        for (const char* n : names) {
            // A dot is required before every name but the first. For "window.open" the path
            // window, location matches two tokens, fails on the third and goes back to "window".
            if ((!first && !punct('.')) || !name(n)) {
                pos_ = start;
                return false;
            }
            first = false;
        }
        return true;
    }
    std::optional<std::string> anyName() { return anyOf(Token::Type::Name); }
    std::optional<std::string> text() { return anyOf(Token::Type::Text); }
    std::optional<std::string> number() { return anyOf(Token::Type::Number); }
    // A call such as getElementsByTagName('body')[0] with its argument text.
    bool call(const char* fn, const char* argument, bool indexed)
    {
        size_t start = pos_;
        bool ok = name(fn) && punct('(');
        if (ok) {
            auto arg = text();
            ok = arg && *arg == argument && punct(')');
        }
        // Comparing with an optional makes a missing number simply unequal. Only the index written
        // as 0 is accepted.
        if (ok && indexed)
            ok = punct('[') && number() == std::optional<std::string>("0") && punct(']');
        if (!ok)
            pos_ = start;
        return ok;
    }
    void skipSemicolons()
    {
        while (punct(';')) {
        }
    }

private:
    bool take(Token::Type type, const std::string& text)
    {
        if (pos_ < tokens_.size() && tokens_[pos_].type == type && tokens_[pos_].text == text) {
            ++pos_;
            return true;
        }
        return false;
    }
    std::optional<std::string> anyOf(Token::Type type)
    {
        if (pos_ < tokens_.size() && tokens_[pos_].type == type)
            return tokens_[pos_++].text;
        return std::nullopt;
    }

    // A reference, not a copy: the token list has to outlive the reader.
    const std::vector<Token>& tokens_;
    size_t pos_ = 0;
};

bool bodyTarget(Reader& r)
{
    size_t start = r.pos();
    if (r.path({"document", "body"}))
        return true;
    // path() has already gone back to the start by itself, but this chain of matches has not when
    // it breaks off, hence the reset below.
    if (r.name("document") && r.punct('.') && r.call("getElementsByTagName", "body", true))
        return true;
    r.reset(start);
    return false;
}

std::optional<WebScriptCommand> bodyStyle(Reader& r)
{
    size_t start = r.pos();
    if (!bodyTarget(r) || !r.punct('.') || !r.name("style") || !r.punct('.')) {
        r.reset(start);
        return std::nullopt;
    }
    auto property = r.anyName();
    std::optional<std::string> value;
    if (property && r.punct('=')) {
        // Either kind of value ends up as text: color = 252230 and color = '252230' give the same
        // command.
        value = r.text();
        if (!value)
            value = r.number();
    }
    std::string css;
    // The script's property name is turned into the CSS one. Any other property leaves css empty,
    // and the statement is refused.
    if (property == std::optional<std::string>("color"))
        css = "color";
    else if (property == std::optional<std::string>("webkitTextSizeAdjust"))
        css = "-webkit-text-size-adjust";
    if (!value || css.empty()) {
        r.reset(start);
        return std::nullopt;
    }
    WebScriptCommand command;
    command.kind = WebScriptCommand::Kind::SetBodyStyle;
    command.property = css;
    command.value = *value;
    return command;
}

bool locationTarget(Reader& r)
{
    size_t start = r.pos();
    for (auto names : {std::initializer_list<const char*>{"window", "location", "href"}, {"window", "location"},
             {"document", "location", "href"}, {"document", "location"}, {"location", "href"}, {"location"}}) {
        // The "=" decides which form fits: "window.location" does not match "window.location.href
        // = ..." because a dot follows it.
        if (r.path(names) && r.punct('=')) {
            // The "=" is one token, so one step back leaves it for the caller to read.
            r.reset(r.pos() - 1);
            return true;
        }
        r.reset(start);
    }
    return false;
}

// Matches the whole declaration or nothing. For example, var A = { go: function(x) { location =
// 'app:' + x; } } gives objectName "A", memberName "go" and prefix "app:".
std::optional<WebScriptCommand> bridge(Reader& r)
{
    size_t start = r.pos();
    auto fail = [&]() -> std::optional<WebScriptCommand> {
        r.reset(start);
        return std::nullopt;
    };
    if (!r.name("var"))
        return fail();
    auto object = r.anyName();
    if (!object || !r.punct('=') || !r.punct('{'))
        return fail();
    auto member = r.anyName();
    if (!member || !r.punct(':') || !r.name("function") || !r.punct('('))
        return fail();
    auto parameter = r.anyName();
    if (!parameter || !r.punct(')') || !r.punct('{') || !locationTarget(r) || !r.punct('='))
        return fail();
    auto prefix = r.text();
    // What is appended must be the function's own parameter, since the command can only express
    // prefix plus argument.
    if (!prefix || !r.punct('+') || r.anyName() != parameter)
        return fail();
    r.skipSemicolons();
    if (!r.punct('}'))
        return fail();
    // A comma after the member is allowed, but the object must close right after it: a second
    // member makes the form fail.
    r.punct(',');
    if (!r.punct('}'))
        return fail();
    WebScriptCommand command;
    command.kind = WebScriptCommand::Kind::DefineBridge;
    command.objectName = *object;
    command.memberName = *member;
    command.prefix = *prefix;
    return command;
}

std::optional<WebScriptCommand> viewport(Reader& r)
{
    size_t start = r.pos();
    auto fail = [&]() -> std::optional<WebScriptCommand> {
        r.reset(start);
        return std::nullopt;
    };
    if (!r.name("document") || !r.punct('.') || !r.call("getElementsByName", "viewport", true) || !r.punct('.'))
        return fail();
    std::optional<std::string> content;
    if (r.name("content")) {
        if (!r.punct('='))
            return fail();
        content = r.text();
    } else if (r.name("setAttribute")) {
        if (!r.punct('(') || r.text() != std::optional<std::string>("content") || !r.punct(','))
            return fail();
        content = r.text();
        if (!r.punct(')'))
            return fail();
    }
    // Also reached when neither way of setting the content was found.
    if (!content)
        return fail();
    WebScriptCommand command;
    command.kind = WebScriptCommand::Kind::SetViewport;
    command.value = *content;
    return command;
}

}  // namespace

std::optional<std::vector<WebScriptCommand>> WebScript::parse(std::string_view script)
{
    auto tokens = tokenize(script);
    if (!tokens)
        return std::nullopt;
    Reader r(*tokens);
    std::vector<WebScriptCommand> commands;
    r.skipSemicolons();
    while (!r.atEnd()) {
        // The order of the three does not matter for the result, as no statement fits two of the
        // forms.
        std::optional<WebScriptCommand> command = bodyStyle(r);
        if (!command)
            command = bridge(r);
        if (!command)
            command = viewport(r);
        if (!command)
            return std::nullopt;
        commands.push_back(*command);
        // Statements are separated by ";" (or stand alone at the end).
        if (!r.atEnd() && !r.punct(';'))
            return std::nullopt;
        r.skipSemicolons();
    }
    // An empty script, or one of semicolons alone, is reported as not understood rather than as an
    // empty list.
    if (commands.empty())
        return std::nullopt;
    return commands;
}

std::optional<WebBridgeCall> WebScript::parseBridgeCall(std::string_view onclick)
{
    auto tokens = tokenize(onclick);
    if (!tokens)
        return std::nullopt;
    Reader r(*tokens);
    // "window" is only a prefix here: window.a.b('x') gives object a and member b, while
    // window.a('x') is refused for want of a second name.
    if (r.name("window") && !r.punct('.'))
        return std::nullopt;
    WebBridgeCall call;
    auto object = r.anyName();
    if (!object || !r.punct('.'))
        return std::nullopt;
    auto member = r.anyName();
    if (!member || !r.punct('('))
        return std::nullopt;
    call.objectName = *object;
    call.memberName = *member;
    // Exactly one argument is accepted. (this.src) sets thisProperty to "src" and leaves literal
    // empty, ('x') sets only literal. As a literal may itself be empty, thisProperty is what tells
    // the two apart.
    if (r.name("this")) {
        if (!r.punct('.'))
            return std::nullopt;
        call.thisProperty = r.anyName();
        if (!call.thisProperty)
            return std::nullopt;
    } else if (auto text = r.text()) {
        call.literal = *text;
    } else {
        return std::nullopt;
    }
    if (!r.punct(')'))
        return std::nullopt;
    r.skipSemicolons();
    // "return false" after the call keeps a link from being followed too.
    if (r.name("return")) {
        if (!r.name("false"))
            return std::nullopt;
        r.skipSemicolons();
    }
    // Anything left over, such as a second call, makes the whole attribute not understood.
    if (!r.atEnd())
        return std::nullopt;
    return call;
}

std::string WebScript::resultOf(const std::vector<WebScriptCommand>& commands)
{
    if (commands.empty())
        return {};
    const WebScriptCommand& last = commands.back();
    // Only the last command counts. A number comes back as it was spelled, so a script ending in
    // color = 252230 gives "252230".
    switch (last.kind) {
    case WebScriptCommand::Kind::SetBodyStyle:
    case WebScriptCommand::Kind::SetViewport:
        return last.value;
    case WebScriptCommand::Kind::DefineBridge:
        return {};
    }
    return {};
}

}  // namespace platform
