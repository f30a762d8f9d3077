#pragma once

#include <string>

namespace testserver {

// True when `text` is a whole number or decimal from 0 to 2147483647; `out` has it.
bool parseNumber(const char* text, double& out);

// Walks a server program's options. A value that is missing or not a
// number ends the program with status 2, saying so on standard error.
//
//   CommandLine line(argc, argv, "catalogue-server", kUsage);
//   while (line.next())
//       if (line.option() == "--port") port = static_cast<int>(line.amount());
class CommandLine {
public:
    CommandLine(int argc, char** argv, std::string program, const char* usage);

    // Steps to the next option; false past the last.
    bool next();
    const std::string& option() const { return option_; }
    // The word after the option.
    const char* value();
    // The word after the option, read as a number not below 0.
    double amount();

private:
    int argc_;
    char** argv_;
    int index_ = 0;
    std::string program_;
    const char* usage_;
    std::string option_;
};

}  // namespace testserver
