#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

#include "FakeNtpServer.h"
#include "SntpProbe.h"

namespace {

TEST(LoadTest, TenThousandExchangesKeepOneSocketAndFlatMemory) {
  FakeNtpServer server(AnswerWith(ReplyReceived, ReplyTransmitted));
  server.SetKeepLog(false);
  SntpProbe client(server);
  const std::optional<int> before = OpenHandles();
  for (int i = 0; i < 100; ++i) ASSERT_NE(client.GetDateTime(), 0);
  const std::optional<int> withSocket = OpenHandles();
  const std::optional<std::size_t> heapBefore = HeapInUse();

  for (int i = 0; i < 10000; ++i) ASSERT_NE(client.GetDateTime(), 0) << i;

  if (before && withSocket) {
    EXPECT_EQ(*withSocket, *before + 1);
    EXPECT_EQ(OpenHandles(), withSocket);
  } else {
    std::printf("open handles not checked: this system doesn't count them\n");
  }
  ExpectHeapGrowthBelow(heapBefore, 16 * 1024);
}

}  // namespace
