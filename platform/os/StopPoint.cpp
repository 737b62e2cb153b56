#include "platform/os/StopPoint.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

struct StopRequest {
    std::string name;
    long pass = 1;  // which pass of the point ends the process
    long seen = 0;
};

StopRequest* Request()
{
    static StopRequest* request = [] () -> StopRequest* {
        const char* text = std::getenv("CARVANTEL_STOP_AT");
        if (!text || !*text)
            return nullptr;
        auto* r = new StopRequest;
        r->name = text;
        const auto colon = r->name.rfind(':');
        if (colon != std::string::npos) {
            r->pass = std::max(1L, std::strtol(r->name.c_str() + colon + 1, nullptr, 10));
            r->name.erase(colon);
        }
        return r;
    }();
    return request;
}

TStopPointAction stopAction = nullptr;

}  // namespace

void SetStopPointAction(TStopPointAction action) { stopAction = action; }

void StopPoint(const char* name)
{
    if (stopAction)
        stopAction(name);
    StopRequest* r = Request();
    if (!r || r->name != name || ++r->seen < r->pass)
        return;
    // As abrupt as a power cut: no destructors, no buffered writes, no database close.
    _exit(kStoppedAtPointExitCode);
}
