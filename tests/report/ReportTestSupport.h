#pragma once
// Helpers of the report tests: an item that records what it is asked to print.

#include "report/PReport.h"

#include "platform/Exception.h"

#include <string>
#include <vector>

namespace reporttest {

using TLog = std::vector<std::string>;

inline std::string Describe(const TRect& rect) {
    return std::to_string(rect.Left) + "," + std::to_string(rect.Top) + "," +
           std::to_string(rect.Right) + "," + std::to_string(rect.Bottom);
}

// Writes "item <Name> <rect>" into the log when printed; fails when told to.
class TRecordingItem : public TPRItem {
public:
    explicit TRecordingItem(TLog& log) : Log(log) {}

    void Print(TPRCanvas&, const TRect& Rect) override {
        Log.push_back("item " + Name() + " " + Describe(Rect));
        if (!FailWith.empty()) throw Exception(FailWith);
    }

    std::string FailWith;

private:
    TLog& Log;
};

} // namespace reporttest
