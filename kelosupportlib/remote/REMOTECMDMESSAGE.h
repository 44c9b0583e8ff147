#pragma once
// One row of the remote-command list: a group header or a message of that group.

#include <string>

struct REMOTECMDMESSAGE {
    enum Kind : unsigned char { HEADER = 1, MESSAGE = 2 };
    Kind kind = MESSAGE;
    std::string key;  // the group
    std::string text1;
    std::string text2;
    std::string text3;
    std::string path;  // where this computer reaches the message
    int length = 0;    // 16,000 a second; 0: none
    bool visible = true;

    // The row's height as the list draws it: header 25, message with a length 50, without 25,
    // folded away 0.
    int Height() const;
};
