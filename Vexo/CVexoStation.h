#pragma once
// What the configuration model needs of the station that owns it.

#include <string>

class HOSTINFO;

class CVexoStation {
public:
    virtual ~CVexoStation() = default;
    // The configuration changed: the next poll hands it to the matrix device.
    virtual void SetConfigChanged() = 0;
    virtual HOSTINFO* GetHostinfo() = 0;
    // The station's object name.
    virtual std::string GetStationName() = 0;
    // The value last set through the station's Find keyword.
    virtual int GetFindValue() = 0;
    // Hands a keyword line ("keyword=value") to the station as a run-time line.
    virtual void PostRunTimeLine(const std::string& line) = 0;
    // Shows the message of a placement the model refused while it read the station's lines.
    virtual void ShowMessage(const std::string& message) = 0;
};
