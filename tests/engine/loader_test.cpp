// The desktop libraries reached through the loader's entry points: a call made before its library is
// loaded arrives whole, whatever registers and stack places its arguments take.
#include <cairo.h>
#include <dlfcn.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

bool InThisProgram(void* function) {
  Dl_info info{};
  Dl_info self{};
  return dladdr(function, &info) && dladdr(reinterpret_cast<void*>(&InThisProgram), &self) &&
         info.dli_fbase == self.dli_fbase;
}

}  // namespace

TEST(LoaderTest, ACallOnAnEntryPointReachesTheLibraryWithEveryArgument) {
  if (!InThisProgram(reinterpret_cast<void*>(&g_strdup_printf))) GTEST_SKIP() << "the libraries are linked as usual";
  // Variadic, with integers and doubles past the registers that carry arguments, so that some go on the stack.
  gchar* text = g_strdup_printf("%d %d %d %d %d %d %d %.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f %s", 1, 2, 3, 4,
                                5, 6, 7, 0.5, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5, "end");
  EXPECT_STREQ(text, "1 2 3 4 5 6 7 0.5 1.5 2.5 3.5 4.5 5.5 6.5 7.5 8.5 9.5 end");
  g_free(text);
  // Doubles in the vector registers, a result through memory.
  cairo_matrix_t matrix;
  cairo_matrix_init(&matrix, 2, 0, 0, 3, 10, 20);
  double x = 1, y = 1;
  cairo_matrix_transform_point(&matrix, &x, &y);
  EXPECT_EQ(x, 12);
  EXPECT_EQ(y, 23);
}

TEST(LoaderTest, FirstCallsFromManyThreadsAtOnceAllArrive) {
  // Functions not called before in this process, each first called on several threads at once.
  std::vector<std::thread> threads;
  std::vector<std::string> results(8);
  for (std::size_t i = 0; i < results.size(); ++i) {
    threads.emplace_back([&results, i] {
      gchar* upper = g_ascii_strup("entry", -1);
      gchar* joined = g_strjoin("-", upper, "point", nullptr);
      results[i] = joined;
      g_free(joined);
      g_free(upper);
    });
  }
  for (auto& thread : threads) thread.join();
  for (const auto& result : results) EXPECT_EQ(result, "ENTRY-point");
}
