/*
 * Walks argv with one index: next() moves it onto an option, and value() or amount() moves it on
 * to the word after, so each may be called once per value.
 */
#include "tools/server-support/CommandLine.h"

#include <cmath>
#include <cstdlib>
#include <iostream>

namespace testserver {

// Every option's value fits an int, whatever it is turned into.
constexpr double kLargest = 2147483647;

bool parseNumber(const char* text, double& out)
{
    char* end = nullptr;
    out = std::strtod(text, &end);
    // An empty word fails `end != text` and "80x" fails `*end`; strtod also accepts "inf" and
    // "nan", which isfinite refuses.
    return end && *end == '\0' && end != text && std::isfinite(out) && out >= 0 && out <= kLargest;
}

CommandLine::CommandLine(int argc, char** argv, std::string program, const char* usage)
    : argc_(argc), argv_(argv), program_(std::move(program)), usage_(usage)
{
}

bool CommandLine::next()
{
    if (index_ + 1 >= argc_)
        return false;
    option_ = argv_[++index_];
    return true;
}

const char* CommandLine::value()
{
    if (index_ + 1 >= argc_) {
        std::cerr << program_ << ": " << option_ << " needs a value\n" << usage_;
        std::exit(2);
    }
    return argv_[++index_];
}

double CommandLine::amount()
{
    const char* text = value();
    double v = 0;
    if (!parseNumber(text, v)) {
        std::cerr << program_ << ": " << option_ << " needs a number, not " << text << "\n";
        std::exit(2);
    }
    return v;
}

}  // namespace testserver
