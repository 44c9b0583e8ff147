// What outside programs write and what a project or console peer gives as a command line: the
// whole input is read as the weather-history command's output (every sample's second of the day
// taken, as the day's curve takes it), as the remote-command list's output (under a path prefix
// that is replaced and under none; every row hit and every group folded away and back), and each
// line is split as a command line. A split word never holds a quote; a command line's program word
// is a plain path; folding twice gives the rows back.
#include "remote/CRemoteCmdList.h"
#include "weather/CWeatherHistory.h"
#include "FuzzSupport.h"
#include "SplitCommandLine.h"

#include <cstdlib>

namespace {

void ReadHistory(const std::string& output)
{
    for (const WMR928SAMPLE& sample : CWeatherHistory::ParseSamples(output))
        sample.SecondOfDay();
}

void ReadRemoteList(const std::string& output, const std::string& remotePrefix, const std::string& localPrefix)
{
    CRemoteCmdList list;
    list.Parse(output, remotePrefix, localPrefix);
    if (list.Messages().size() > 2 * size_t(CRemoteCmdList::MAX_MESSAGES))
        abort();
    int bottom = CRemoteCmdList::TITLE_HEIGHT;
    for (const REMOTECMDMESSAGE& message : list.Messages())
        bottom += message.Height();
    for (int y = 0; y <= bottom; y += 5)
        list.HitTest(y);
    for (size_t row = 0; row < list.Messages().size(); ++row) {
        if (list.Messages()[row].kind != REMOTECMDMESSAGE::HEADER)
            continue;
        const std::vector<REMOTECMDMESSAGE> before = list.Messages();
        list.Fold(int(row));
        list.Fold(int(row));
        for (size_t i = 0; i < before.size(); ++i)
            if (list.Messages()[i].visible != before[i].visible)
                abort();
    }
}

void SplitLine(const std::string& line)
{
    for (const std::string& word : SplitCommandWords(line))
        if (word.find('"') != std::string::npos)
            abort();
    const std::optional<std::vector<std::string>> argv = SplitCommandLine(line);
    if (argv && (argv->empty() || argv->front().empty() || argv->front().front() == '-'))
        abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Prepare();
    const std::string output = fuzz::Text(data, size);
    ReadHistory(output);
    ReadRemoteList(output, "", "");
    ReadRemoteList(output, "/srv/media/", "Media/");
    for (const std::string& line : fuzz::Lines(output))
        SplitLine(line);
    return 0;
}
