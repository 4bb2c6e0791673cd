// The temporary file's and folder's own rules: holds that nest, a table of
// kept files that, once too full to say, keeps every file, and one list of
// temporary paths that an interrupt's removal empties.
#include "platform/temp_file.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdint>

#include "platform/interrupts.h"
#include "platform/temp_folder.h"
#include "platform/temporary_paths.h"
#include "support/workspace.h"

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

TEST(TemporaryPaths, FolderOfTheMostFilesAndAnImageAreRemovedTogether) {
  workspace ws;
  temp_folder folder;
  ASSERT_TRUE(folder.create(ws.path("out").c_str()));
  for (int i = 0; i < most_files_in_temporary_folder; ++i) {
    const char name[] = {'f', static_cast<char>('a' + i), '\0'};
    ASSERT_TRUE(folder.create_file(name));
    ASSERT_TRUE(folder.write("x", 1));
  }
  EXPECT_FALSE(folder.create_file("one too many"));
  temp_file image;
  ASSERT_TRUE(image.create(ws.path("IMAGE").c_str()));
  ASSERT_EQ(ws.entries().size(), 2u);
  remove_temporaries();
  EXPECT_TRUE(ws.entries().empty());
}

}  // namespace
