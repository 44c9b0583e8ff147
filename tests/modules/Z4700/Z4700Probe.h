#pragma once
// What the fake matrix device module records and how a test makes its devices answer. One probe
// for the module: it outlives the devices, so a test sees what reached a device that is gone. A
// device keeps its own entries of the maps: a test replaces the probe only while no device lives.

#include "Z4700Parameters.h"
#include "wintypes.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

struct Z4700Event {
    std::string device;
    UINT message = 0;
    WPARAM wParam = 0;
    std::string station;   // the station's object name, as read from the station
    uint32_t address = 0;  // the station's CAN address, as read from the station
};

// How the device of that name answers.
struct Z4700Answers {
    std::set<uint32_t> refusedAddresses;  // registrations and moves to these are refused
    LRESULT configAnswer = 1;
    std::map<uint32_t, uint32_t> status;  // status word by CAN address
    std::set<std::string> refusedKeys;    // parameters the device does not take
    // The keywords offered to wall-panel controls; without any the device answers 0.
    std::vector<std::string> panelKeywords{"Preset", "Input1.Gain", "Input1.Mute", "Output1.Mute"};
};

struct Z4700Probe {
    // Registrations, moves, leaves and configuration reads. The status polls, ten a second for
    // every station of a page, are only counted.
    std::vector<Z4700Event> events;
    int statusPolls = 0;
    std::map<std::string, Z4700Answers> answers;  // by device name
    // Parameters by device: sets land here, gets read here.
    std::map<std::string, Z4700Parameters> values;
    // Each configuration read: "<size>|<slot 1 type>,<slot 2>,<slot 3>|<address>".
    std::vector<std::string> configs;

    // The gets of the parameter on any device.
    int Gets(const std::string& name) const
    {
        int n = 0;
        for (const auto& [device, parameters] : values)
            n += parameters.Gets(name);
        return n;
    }

    // The events of that message; the status polls are in statusPolls.
    int Count(UINT message) const
    {
        int n = 0;
        for (const Z4700Event& event : events)
            n += event.message == message;
        return n;
    }
};

using Z4700ProbeFn = Z4700Probe* (*)();
