// The bound and the order of the page bridge's queue of kept host texts.
#include "cefwrapper/bounded_text_queue.h"

#include <deque>
#include <initializer_list>
#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace {

// Spells out the expected contents in arrival order, so that one comparison with TakeAll checks
// the texts, their number and their order.
std::deque<std::string> Texts(std::initializer_list<const char*> texts) {
  return std::deque<std::string>(texts.begin(), texts.end());
}

TEST(BoundedTextQueueTest, KeepsArrivalOrderAndDropsTheOldestBeyondTheBound) {
  BoundedTextQueue queue(3);
  for (const char* text : {"1", "2", "3", "4", "5"}) {
    queue.Push(text);
  }
  EXPECT_EQ(3u, queue.size());
  EXPECT_EQ("3", queue.PopOldest());
  queue.Push("6");
  // Five pushes into a bound of 3 left "3", "4" and "5". Taking "3" out made room, so "6" goes in
  // without dropping anything.
  EXPECT_EQ(Texts({"4", "5", "6"}), queue.TakeAll());
  EXPECT_TRUE(queue.empty());
}

TEST(BoundedTextQueueTest, OlderTextsGoAheadAndTheBoundCountsThemToo) {
  BoundedTextQueue older(10);
  older.Push("a");
  older.Push("b");
  older.Push("c");
  BoundedTextQueue queue(4);
  queue.Push("d");
  queue.Push("e");
  queue.PrependOlder(std::move(older));
  // Three older and two newer texts make five, one above this queue's bound of 4, so "a" is
  // dropped. The bound of 10 on the other queue plays no part.
  EXPECT_EQ(Texts({"b", "c", "d", "e"}), queue.TakeAll());

  BoundedTextQueue empty_one(4);
  empty_one.PrependOlder(BoundedTextQueue(4));
  EXPECT_TRUE(empty_one.empty());
}

TEST(BoundedTextQueueTest, TheBridgeBoundIsTenThousandTexts) {
  BoundedTextQueue queue;
  for (int i = 0; i < 10002; ++i) {
    queue.Push(std::to_string(i));
  }
  EXPECT_EQ(10000u, queue.size());
  // The texts run from "0" to "10001". The two beyond the bound pushed out "0" and "1".
  EXPECT_EQ("2", queue.PopOldest());
  queue.Clear();
  EXPECT_TRUE(queue.empty());
}

}  // namespace
