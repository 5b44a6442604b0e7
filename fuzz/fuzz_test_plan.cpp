// Feeds arbitrary files to the test plan reader. Anything is taken without undefined
// behaviour; every problem has a text and, past the JSON stage, a place in the file; a plan it
// accepts has a name, a version from 1 and steps of the known kinds, each named.
//
// The readers are compiled into this target directly so that the fuzzer's coverage and
// sanitizer instrumentation reaches them.
#include "production/JsonPositions.cpp"
#include "production/TestPlan.cpp"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const PlanRead read = PlanFile::Parse(bytes);
    for (const PlanProblem& p : read.problems) {
        check(!p.text.isEmpty());
        // Only a text over the size cap is refused without a place.
        check(p.at.line > 0 || size > size_t(PlanFile::kMaxBytes));
    }
    check(read.Lines(QStringLiteral("plan.json")).size() == read.problems.size());
    if (!read.ok())
        return 0;
    check(!read.plan.name.trimmed().isEmpty() && read.plan.version >= 1);
    check(!read.plan.steps.isEmpty());
    const QStringList kinds = PlanFile::Kinds();
    for (const PlanStep& step : read.plan.steps) {
        check(kinds.contains(step.kind));
        check(!step.name.trimmed().isEmpty());
    }
    // The same text reads the same way twice.
    const PlanRead again = PlanFile::Parse(bytes);
    check(again.ok() && again.plan.steps.size() == read.plan.steps.size());
    return 0;
}
