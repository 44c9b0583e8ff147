#pragma once
// A wall station for the configuration model's tests: counts the changes it is told of and
// records the lines and messages handed to it.

#include "CVexoStation.h"

#include <string>
#include <vector>

class FakeVexoStation : public CVexoStation {
public:
    explicit FakeVexoStation(std::string name = "Vexo_1") : name(std::move(name)) {}
    void SetConfigChanged() override { ++changes; }
    HOSTINFO* GetHostinfo() override { return nullptr; }
    std::string GetStationName() override { return name; }
    int GetFindValue() override { return find; }
    void PostRunTimeLine(const std::string& line) override { lines.push_back(line); }
    void ShowMessage(const std::string& message) override { messages.push_back(message); }

    std::string name;
    int changes = 0;
    int find = 0;
    std::vector<std::string> lines;
    std::vector<std::string> messages;
};
