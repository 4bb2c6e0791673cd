// The temporary file's own rules: holds that nest, and a table of kept files
// that, once too full to say, keeps every file.
#include "common/temp_file.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdint>

#include "common/interrupts.h"

namespace {

bool interrupts_blocked() {
  sigset_t now;
  sigprocmask(SIG_SETMASK, nullptr, &now);
  return sigismember(&now, SIGINT) == 1 && sigismember(&now, SIGQUIT) == 1;
}

TEST(TempFile, HoldsNestAndOnlyTheOutermostReleaseLetsInterruptsThrough) {
  ASSERT_FALSE(interrupts_blocked());
  hold_interrupts();
  hold_interrupts();
  EXPECT_TRUE(interrupts_blocked());
  release_interrupts();
  EXPECT_TRUE(interrupts_blocked());
  release_interrupts();
  EXPECT_FALSE(interrupts_blocked());
  release_interrupts();  // one release too many changes nothing
  EXPECT_FALSE(interrupts_blocked());
}

TEST(TempFile, KeptFilesAreKnownByIdentityAndAllKeptOnceTheTableIsFull) {
  kept_files kept;
  kept.add({1, 2});
  EXPECT_TRUE(kept.holds({1, 2}));
  EXPECT_FALSE(kept.holds({2, 1}));
  for (std::uint64_t i = 0; i < 1000; ++i) kept.add({7, i});
  EXPECT_TRUE(kept.holds({1, 2}));
  EXPECT_TRUE(kept.holds({9, 9}));
}

}  // namespace
