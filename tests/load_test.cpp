#include <gtest/gtest.h>

#include <dirent.h>
#include <malloc.h>

#include "FakeNtpServer.h"
#include "LinuxTestSupport.h"
#include "SntpProbe.h"

namespace {

int OpenDescriptors() {
  int count = 0;
  DIR* folder = opendir("/proc/self/fd");
  while (readdir(folder) != nullptr) ++count;
  closedir(folder);
  return count;
}

TEST(LoadTest, TenThousandExchangesKeepOneSocketAndFlatMemory) {
  FakeNtpServer server(AnswerWith(ReplyReceived, ReplyTransmitted));
  server.SetKeepLog(false);
  SntpProbe client(server);
  const int before = OpenDescriptors();
  for (int i = 0; i < 100; ++i) ASSERT_NE(client.GetDateTime(), 0);
  const int withSocket = OpenDescriptors();
  const std::size_t heapBefore = mallinfo2().uordblks;

  for (int i = 0; i < 10000; ++i) ASSERT_NE(client.GetDateTime(), 0) << i;

  EXPECT_EQ(withSocket, before + 1);
  EXPECT_EQ(OpenDescriptors(), withSocket);
  ExpectHeapGrowthBelow(heapBefore, 16 * 1024);
}

}  // namespace
