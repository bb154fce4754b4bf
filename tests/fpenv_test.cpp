// A run started under floating-point settings a loaded library can leave behind flies as under the
// defaults, and says so once.
#include "runscript.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cstdint>
#include <string>

namespace {

#if defined(__x86_64__)
// Bits in clear are dropped before those in set go in, so a field can be lowered as well as
// raised: 0x037f with (0x0300, 0x0200) becomes 0x027f, and with (0x0300, 0) becomes 0x007f.
void setx87(std::uint16_t clear, std::uint16_t set) {
    std::uint16_t word = 0;
    __asm__ __volatile__("fnstcw %0" : "=m"(word));
    word = static_cast<std::uint16_t>((word & ~clear) | set);
    __asm__ __volatile__("fldcw %0" : : "m"(word));
}

// Can only turn bits on; the caller has to restore the old environment to get them off again.
void setmxcsr(std::uint32_t set) {
    std::uint32_t csr = 0;
    __asm__ __volatile__("stmxcsr %0" : "=m"(csr));
    csr |= set;
    __asm__ __volatile__("ldmxcsr %0" : : "m"(csr));
}
#elif defined(__aarch64__)
void setfpcr(std::uint64_t set) {
    std::uint64_t fpcr = 0;
    __asm__ __volatile__("mrs %0, fpcr" : "=r"(fpcr));
    fpcr |= set;
    __asm__ __volatile__("msr fpcr, %0" : : "r"(fpcr));
}
#endif

// The settings themselves, without the flags that operations raise.
std::uint64_t controls() {
#if defined(__x86_64__)
    std::uint16_t word = 0;
    std::uint32_t csr = 0;
    __asm__ __volatile__("fnstcw %0" : "=m"(word));
    __asm__ __volatile__("stmxcsr %0" : "=m"(csr));
    // The x87 word sits above the 32 bits of MXCSR, so one comparison covers both. The low six
    // bits of MXCSR are sticky exception flags that ordinary arithmetic raises; left in, they
    // could make equal settings compare unequal.
    return (std::uint64_t{word} << 32) | (csr & ~0x3fu);
#elif defined(__aarch64__)
    std::uint64_t fpcr = 0;
    __asm__ __volatile__("mrs %0, fpcr" : "=r"(fpcr));
    return fpcr;
#else
    return static_cast<std::uint64_t>(std::fegetround());
#endif
}

// The doubles are held as bit patterns, so comparing them tells 0.0 from -0.0 and lets identical
// NaNs match.
struct flight {
    std::string trace;
    std::uint64_t x, y, vx, vy;
    std::string err;
};

// 20 000 steps over five planets with a kick between: every pixel is in
// the trace, and the state ends bit for bit where the arithmetic took it.
flight fly() {
    ::testing::internal::CaptureStderr();
    // Capture has to be running before this call, since the message is read back from stderr
    // below; reading it also ends the capture, ready for the next flight.
    const scriptedrun run = runscript("steps:10000 key:57 steps:10000", {"5"});
    return {run.trace,
            std::bit_cast<std::uint64_t>(run.state.x),
            std::bit_cast<std::uint64_t>(run.state.y),
            std::bit_cast<std::uint64_t>(run.state.vx),
            std::bit_cast<std::uint64_t>(run.state.vy),
            ::testing::internal::GetCapturedStderr()};
}

} // namespace

TEST(FloatingPointSettings, ARunPutsThemRightAndFliesAsUnderTheDefaults) {
    // Taken before the first flight, so it records the settings the test process started with.
    const std::uint64_t defaults = controls();
    const flight plain = fly();
    ASSERT_EQ(plain.err, "") << "the defaults are left alone, and nothing is said";
    const struct {
        const char *name;
        void (*set)();
        const char *said;
    } cases[] = {
        {"rounding toward zero", [] { std::fesetround(FE_TOWARDZERO); }, "toward zero"},
        {"rounding upward", [] { std::fesetround(FE_UPWARD); }, "upward"},
#if defined(__x86_64__)
        {"x87 precision 53 bits", [] { setx87(0x0300, 0x0200); }, "x87 precision 53 bits"},
        {"x87 precision 24 bits", [] { setx87(0x0300, 0x0000); }, "x87 precision 24 bits"},
        {"flush to zero, denormals are zero", [] { setmxcsr(0x8040); },
         "flush to zero, denormals are zero"},
#elif defined(__aarch64__)
        {"flush to zero", [] { setfpcr(1u << 24); }, "flush to zero"},
#endif
    };
    // The order matters: save, disturb, fly, read the settings, restore. Reading after the restore
    // would show the saved environment instead of what the run left, and restoring before the
    // checks keeps one case from leaking into the next.
    for (const auto &c : cases) {
        std::fenv_t saved;
        std::fegetenv(&saved);
        c.set();
        const flight changed = fly();
        const std::uint64_t after = controls();
        std::fesetenv(&saved);
        // A plain truth check keeps a failure from printing both long traces.
        EXPECT_TRUE(changed.trace == plain.trace)
            << c.name << ": the same pixels in the same order";
        EXPECT_EQ(changed.x, plain.x) << c.name;
        EXPECT_EQ(changed.y, plain.y) << c.name;
        EXPECT_EQ(changed.vx, plain.vx) << c.name;
        EXPECT_EQ(changed.vy, plain.vy) << c.name;
        EXPECT_EQ(after, defaults) << c.name << ": the run leaves the defaults set";
        EXPECT_EQ(changed.err.rfind("flyby: the floating-point settings had been changed (", 0), 0u)
            << changed.err;
        EXPECT_NE(changed.err.find(c.said), std::string::npos) << changed.err;
        // The first newline must be the last character. Empty output would also pass here, as npos
        // equals size() - 1 when size() is 0, but the prefix check above rules it out.
        EXPECT_EQ(changed.err.find('\n'), changed.err.size() - 1) << "one line: " << changed.err;
    }
}
