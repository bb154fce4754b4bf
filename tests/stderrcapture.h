// What a test's own process writes to stderr meanwhile. Through a pipe, not a
// file, so that a test that limits file sizes still sees every message.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

class stderrcapture {
    int saved, ends[2];

  public:
    stderrcapture() {
        std::fflush(stderr);
        saved = dup(2);
        EXPECT_EQ(pipe(ends), 0);
        dup2(ends[1], 2);
        close(ends[1]);
    }
    stderrcapture(const stderrcapture &) = delete;
    stderrcapture &operator=(const stderrcapture &) = delete;
    // Ends the capture and gives what was written (a pipe's worth at most
    // while it lasts: the messages of a few calls).
    std::string text() {
        std::fflush(stderr);
        dup2(saved, 2);
        close(saved);
        std::string all;
        char buffer[4096];
        for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) {
            all.append(buffer, static_cast<std::size_t>(n));
        }
        close(ends[0]);
        return all;
    }
};
