#pragma once

// Ratios measured side by side: both sides run in turn in the same process,
// several times; the median of the per-round ratios is reported, so that a
// busy machine slows both sides of a round together. Each result is printed
// as one line "@ratio|path|aim|measured|met|note" that scripts/bench gathers
// into its table.

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace qrt::bench {

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Seconds one run of fn takes.
inline double seconds(const std::function<void()>& fn)
{
    QElapsedTimer t;
    t.start();
    fn();
    return double(t.nsecsElapsed()) / 1e9;
}

struct RatioResult {
    double ratio = 0; // median of ours / theirs
    double ours = 0; // median seconds of one run
    double theirs = 0;
};

// rounds rounds of (ours, theirs) in alternating order; setup (untimed)
// runs before each of ours.
inline RatioResult sideBySide(
    int rounds, const std::function<void()>& ours, const std::function<void()>& theirs,
    const std::function<void()>& setup = [] {})
{
    std::vector<double> ratios, a, b;
    for (int i = 0; i < rounds; ++i) {
        setup();
        double x, y;
        if (i % 2 == 0) {
            x = seconds(ours);
            y = seconds(theirs);
        } else {
            y = seconds(theirs);
            x = seconds(ours);
        }
        a.push_back(x);
        b.push_back(y);
        ratios.push_back(y > 0 ? x / y : 0);
    }
    return {median(ratios), median(a), median(b)};
}

inline void reportRatio(const char* path, double aim, const RatioResult& r, const std::string& note)
{
    std::printf("%s: ratio %.2f (aim <= %.2f), %s\n", path, r.ratio, aim, note.c_str());
    std::printf("@ratio|%s|<= %.2f|%.2f|%s|%s\n", path, aim, r.ratio, r.ratio <= aim ? "yes" : "no", note.c_str());
    std::fflush(stdout);
}

// A measure that is not a ratio (an upper bound on a time, for instance).
inline void reportBound(const char* path, const char* unit, double aim, double measured, const std::string& note)
{
    std::printf("%s: %.2f %s (aim <= %.2f), %s\n", path, measured, unit, aim, note.c_str());
    std::printf("@ratio|%s|<= %.2f %s|%.2f %s|%s|%s\n", path, aim, unit, measured, unit, measured <= aim ? "yes" : "no",
        note.c_str());
    std::fflush(stdout);
}

} // namespace qrt::bench
