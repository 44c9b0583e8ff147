#pragma once
// One numbered output of the interpreter: a named expression and the parameter that receives its
// value.

#include <string>

struct CInterpreterResult {
    std::string name;        // other objects read the result as a parameter of this name
    std::string expression;  // as written; empty = computes nothing, not saved
    std::string target;      // object path, "*", keyword
    double lastSent = 0.0;   // the value last sent to the target
};
