/*
 * Tests the page manager and the pointer stack on which it remembers earlier pages. Pages get
 * callbacks that only append their number to a shared log, so a test can check the order of
 * tear-down and build without drawing anything. Opening a page pushes the one before it, and going
 * back pops it; the very first open pushes a null, which later marks the bottom. Warnings and
 * errors are read from captured standard output. The last two tests use the stack alone, first
 * through its normal life and then without initialisation.
 */
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "lv_lib_pm.h"
#include "lv_lib_stack.h"
#include "lvgl.h"
#include "test_support.h"

namespace {

std::vector<std::string> g_calls;

// The callbacks take no argument and so cannot tell which page they serve; the number is compiled
// in instead, and build<2> logs "init2".
template <int N>
void build() {
  g_calls.push_back("init" + std::to_string(N));
}
template <int N>
void tear_down() {
  g_calls.push_back("deinit" + std::to_string(N));
}

class PageManager : public testing::Test {
 protected:
  void SetUp() override {
    lv_init();
    g_calls.clear();
    // pm has no initialiser, so it is zeroed first; otherwise any field that Init leaves alone
    // would hold garbage.
    std::memset(&pm, 0, sizeof(pm));
    lv_lib_pm_Init(&pm);
  }
  void TearDown() override {
    // Deinit runs while the pages still exist. The loop then frees what CreatePage allocated, each
    // name before its page, because the name is reached through the page.
    lv_lib_pm_Deinit(&pm);
    for (int i = 0; i < pm.page_count; ++i) {
      free(pm.pages[i]->name);
      free(pm.pages[i]);
    }
  }
  // Registers pages "p0".."p<n-1>", each with the build and tear-down pair 0..4.
  void add_pages(int n) {
    using cb = lv_lib_pm_page_cb_t;
    static const cb inits[] = {build<0>, build<1>, build<2>, build<3>, build<4>, build<5>, build<6>};
    static const cb deinits[] = {tear_down<0>, tear_down<1>, tear_down<2>, tear_down<3>,
                                 tear_down<4>, tear_down<5>, tear_down<6>};
    for (int i = 0; i < n; ++i) {
      std::string name = "p" + std::to_string(i);
      // Seven callback pairs serve any number of pages: p7 gets pair 0 again and p19 gets pair 5,
      // so the log tells pages apart only up to p6.
      ASSERT_NE(nullptr, lv_lib_pm_CreatePage(&pm, name.c_str(), inits[i % 7], deinits[i % 7], nullptr));
    }
  }
  std::string log_of(void (*fn)(lv_lib_pm_t *)) {
    return robot_test::capture([&] { fn(&pm); }).out;
  }
  lv_lib_pm_t pm;
};

// Tells whether text occurs on a line with the given level tag in front of it. For each hit, only
// the part from the start of its line up to the text is searched, so a tag on another line or
// behind the text does not count. When no newline comes before the hit, the line starts at 0.
bool has(const std::string &out, const std::string &level, const std::string &text) {
  for (size_t pos = 0; (pos = out.find(text, pos)) != std::string::npos; ++pos) {
    size_t start = out.rfind('\n', pos);
    std::string line = out.substr(start == std::string::npos ? 0 : start + 1, pos - start);
    if (line.find("[" + level + "]") != std::string::npos) return true;
  }
  return false;
}

}  // namespace

TEST_F(PageManager, CreateChecksItsArguments) {
  struct {
    const char *name;
    lv_lib_pm_page_cb_t init, deinit;
  } bad[] = {{nullptr, build<0>, tear_down<0>}, {"x", nullptr, tear_down<0>}, {"x", build<0>, nullptr}};
  // Each row spoils one argument and keeps the other two valid, so every check is reached by
  // itself.
  for (const auto &b : bad) {
    std::string out = robot_test::capture([&] {
      EXPECT_EQ(nullptr, lv_lib_pm_CreatePage(&pm, b.name, b.init, b.deinit, nullptr));
    }).out;
    EXPECT_TRUE(has(out, "Warn", "PageManager: Invalid parameters for creating a page.")) << out;
  }
  std::string out = robot_test::capture([&] {
    EXPECT_EQ(nullptr, lv_lib_pm_CreatePage(nullptr, "x", build<0>, tear_down<0>, nullptr));
  }).out;
  EXPECT_TRUE(has(out, "Warn", "PageManager: Invalid parameters for creating a page.")) << out;
  EXPECT_EQ(0, pm.page_count);
}

TEST_F(PageManager, NamesAreOwnCopiesAndUnique) {
  char name[] = "Home";
  int data = 7;
  lv_lib_pm_page_t *p = lv_lib_pm_CreatePage(&pm, name, build<0>, tear_down<0>, &data);
  ASSERT_NE(nullptr, p);
  name[0] = 'X';
  EXPECT_STREQ("Home", p->name);
  // Unlike the name, user_data is kept as the caller's own pointer, so the caller must keep the
  // object alive while the page uses it.
  EXPECT_EQ(&data, p->user_data);
  EXPECT_EQ(p, _getPage(&pm, "Home"));
  EXPECT_EQ(nullptr, _getPage(&pm, "home"));
  EXPECT_EQ(nullptr, _getPage(&pm, nullptr));
  EXPECT_EQ(nullptr, _getPage(nullptr, "Home"));
  std::string out = robot_test::capture([&] {
    EXPECT_EQ(nullptr, lv_lib_pm_CreatePage(&pm, "Home", build<1>, tear_down<1>, nullptr));
  }).out;
  EXPECT_TRUE(has(out, "Warn", "PageManager: A page with the name 'Home' already exists.")) << out;
  EXPECT_EQ(1, pm.page_count);
}

TEST_F(PageManager, TwentyFirstPageIsRefused) {
  // p0 to p19 take all 20 places, so the next name is new and can be refused only for lack of
  // room.
  add_pages(20);
  std::string out = robot_test::capture([&] {
    EXPECT_EQ(nullptr, lv_lib_pm_CreatePage(&pm, "p20", build<0>, tear_down<0>, nullptr));
  }).out;
  EXPECT_TRUE(has(out, "Warn", "PageManager: Maximum number of pages reached.")) << out;
  EXPECT_EQ(20, pm.page_count);
  EXPECT_NE(nullptr, _getPage(&pm, "p19"));
}

TEST_F(PageManager, OpenByNameTearsDownThenBuildsAndPushes) {
  add_pages(3);
  lv_lib_pm_OpenPage(&pm, nullptr, "p0");
  EXPECT_EQ(std::vector<std::string>{"init0"}, g_calls);
  EXPECT_EQ(_getPage(&pm, "p0"), lv_lib_pm_GetCurrentPage(&pm));
  // The first open leaves a null entry at the bottom of the stack.
  EXPECT_EQ(0, pm.stack.top);
  EXPECT_EQ(nullptr, lv_lib_stack_top(&pm.stack));
  // The page may be given by pointer with a null name, or by name with a null page.
  lv_lib_pm_OpenPage(&pm, _getPage(&pm, "p1"), nullptr);
  EXPECT_EQ((std::vector<std::string>{"init0", "deinit0", "init1"}), g_calls);
  // depth counts opened pages, while stack.top is the index of the last entry. Here the stack
  // holds null and p0 with p1 current, so depth is 2.
  EXPECT_EQ(2, pm.depth);
  EXPECT_EQ(_getPage(&pm, "p0"), lv_lib_stack_top(&pm.stack));
  // Reopening the current page tears it down, pushes it and builds it again.
  g_calls.clear();
  lv_lib_pm_OpenPage(&pm, nullptr, "p1");
  EXPECT_EQ((std::vector<std::string>{"deinit1", "init1"}), g_calls);
  EXPECT_EQ(_getPage(&pm, "p1"), lv_lib_stack_top(&pm.stack));
  EXPECT_EQ(3, pm.depth);
}

TEST_F(PageManager, OpenFailuresChangeNothing) {
  add_pages(1);
  lv_lib_pm_OpenPage(&pm, nullptr, "p0");
  g_calls.clear();
  std::string out = robot_test::capture([&] { lv_lib_pm_OpenPage(&pm, nullptr, nullptr); }).out;
  EXPECT_TRUE(has(out, "Warn", "Both page and name are NULL. Cannot open page.")) << out;
  out = robot_test::capture([&] { lv_lib_pm_OpenPage(&pm, nullptr, "MemoPage"); }).out;
  EXPECT_TRUE(has(out, "Warn", "Page with name 'MemoPage' not found.")) << out;
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(_getPage(&pm, "p0"), lv_lib_pm_GetCurrentPage(&pm));
  EXPECT_EQ(1, pm.depth);
  EXPECT_EQ(0, pm.stack.top);
  // A null manager must be tolerated: the open simply returns, and the current page is null.
  lv_lib_pm_OpenPage(nullptr, nullptr, "p0");
  EXPECT_EQ(nullptr, lv_lib_pm_GetCurrentPage(nullptr));
}

TEST_F(PageManager, ReturnGoesBackOnePage) {
  add_pages(3);
  lv_lib_pm_OpenPage(&pm, nullptr, "p0");
  lv_lib_pm_OpenPage(&pm, nullptr, "p1");
  lv_lib_pm_OpenPage(&pm, nullptr, "p2");
  g_calls.clear();
  // The stack holds null, p0 and p1, with p2 current. Going back pops p1 and builds it, and depth
  // falls from 3 to 2.
  lv_lib_pm_OpenPrePage(&pm);
  EXPECT_EQ((std::vector<std::string>{"deinit2", "init1"}), g_calls);
  EXPECT_EQ(_getPage(&pm, "p1"), lv_lib_pm_GetCurrentPage(&pm));
  EXPECT_EQ(2, pm.depth);
  lv_lib_pm_OpenPrePage(&pm);
  EXPECT_EQ(_getPage(&pm, "p0"), lv_lib_pm_GetCurrentPage(&pm));
  // The null bottom entry: the current page is torn down and nothing is built.
  g_calls.clear();
  lv_lib_pm_OpenPrePage(&pm);
  EXPECT_EQ(std::vector<std::string>{"deinit0"}, g_calls);
  EXPECT_EQ(nullptr, lv_lib_pm_GetCurrentPage(&pm));
  // The null entry has been popped too, so the stack is empty. This call has nothing to go back to
  // and only warns.
  std::string out = log_of(lv_lib_pm_OpenPrePage);
  EXPECT_TRUE(has(out, "Warn", "No previous page to return to.")) << out;
  EXPECT_EQ(0, pm.depth);
}

TEST_F(PageManager, SixthPushOverflowsAndThePageOpensAnyway) {
  add_pages(7);
  // Five opens push null, p0, p1, p2 and p3, which fills the stack while p4 is the current page.
  for (int i = 0; i < 5; ++i) lv_lib_pm_OpenPage(&pm, nullptr, ("p" + std::to_string(i)).c_str());
  EXPECT_TRUE(lv_lib_stack_is_full(&pm.stack));
  std::string out = robot_test::capture([&] { lv_lib_pm_OpenPage(&pm, nullptr, "p5"); }).out;
  EXPECT_TRUE(has(out, "Error", "Stack overflow! Cannot push data.")) << out;
  EXPECT_EQ(_getPage(&pm, "p5"), lv_lib_pm_GetCurrentPage(&pm));
  // p4 was not remembered: the way back skips it.
  lv_lib_pm_OpenPrePage(&pm);
  EXPECT_EQ(_getPage(&pm, "p3"), lv_lib_pm_GetCurrentPage(&pm));
}

TEST_F(PageManager, ReturnToBottom) {
  add_pages(3);
  lv_lib_pm_OpenPage(&pm, nullptr, "p0");
  lv_lib_pm_OpenPage(&pm, nullptr, "p1");
  // The bottom entry is the null from the first open and not a page, so the call warns and leaves
  // p1 as it is.
  std::string out = log_of(lv_lib_pm_ReturnToBottom);
  EXPECT_TRUE(has(out, "Warn", "No pages in stack.")) << out;
  EXPECT_EQ(_getPage(&pm, "p1"), lv_lib_pm_GetCurrentPage(&pm));

  // A stack whose bottom entry is a page.
  lv_lib_stack_clear_content(&pm.stack);
  // Pushed directly, because opening the first page would put a null at the bottom. With p1
  // current, the return to p0 drops p2 without calling its callbacks, and the stack ends up empty.
  lv_lib_stack_push(&pm.stack, _getPage(&pm, "p0"));
  lv_lib_stack_push(&pm.stack, _getPage(&pm, "p2"));
  g_calls.clear();
  lv_lib_pm_ReturnToBottom(&pm);
  EXPECT_EQ((std::vector<std::string>{"deinit1", "init0"}), g_calls);
  EXPECT_EQ(_getPage(&pm, "p0"), lv_lib_pm_GetCurrentPage(&pm));
  EXPECT_EQ(1, pm.depth);
  EXPECT_TRUE(lv_lib_stack_is_empty(&pm.stack));
}

TEST_F(PageManager, NullManagerIsReported) {
  std::string out = robot_test::capture([] { lv_lib_pm_Init(nullptr); }).out;
  EXPECT_TRUE(has(out, "Warn", "Invalid parameters for init a page.")) << out;
  out = robot_test::capture([] { lv_lib_pm_Deinit(nullptr); }).out;
  EXPECT_TRUE(has(out, "Warn", "Invalid parameters for deinit a page.")) << out;
  lv_lib_pm_OpenPrePage(nullptr);
  lv_lib_pm_ReturnToBottom(nullptr);
}

TEST(Stack, PushPopTopAndLimits) {
  lv_init();
  lv_lib_stack_t s;
  lv_lib_stack_init(&s, 2);
  int a = 1, b = 2;
  EXPECT_TRUE(lv_lib_stack_is_empty(&s));
  EXPECT_EQ(nullptr, lv_lib_stack_pop(&s));  // no message
  // Null is a valid entry and takes a place, so this push and the next fill a stack of two. A null
  // from pop can therefore mean an empty stack or a stored null; only is_empty tells them apart.
  EXPECT_EQ(0, lv_lib_stack_push(&s, nullptr));
  EXPECT_EQ(0, lv_lib_stack_push(&s, &a));
  EXPECT_TRUE(lv_lib_stack_is_full(&s));
  std::string out = robot_test::capture([&] { EXPECT_EQ(-1, lv_lib_stack_push(&s, &b)); }).out;
  EXPECT_TRUE(has(out, "Error", "Stack overflow! Cannot push data.")) << out;
  EXPECT_EQ(&a, lv_lib_stack_top(&s));
  EXPECT_EQ(&a, lv_lib_stack_pop(&s));
  // This null is the stored entry, unlike the one popped from the empty stack above.
  EXPECT_EQ(nullptr, lv_lib_stack_pop(&s));
  EXPECT_TRUE(lv_lib_stack_is_empty(&s));
  lv_lib_stack_push(&s, &b);
  lv_lib_stack_clear_content(&s);
  // Clearing resets top to -1, the value for an empty stack; destroy also gives up the storage and
  // the capacity.
  EXPECT_EQ(-1, s.top);
  lv_lib_stack_destroy(&s);
  EXPECT_EQ(nullptr, s.items);
  EXPECT_EQ(0, s.capacity);
  // A second destroy must do no harm, since items is already null.
  lv_lib_stack_destroy(&s);
}

TEST(Stack, UninitialisedStackIsReported) {
  lv_init();
  lv_lib_stack_t s = {nullptr, -1, 0};
  int a = 0;
  struct {
    const char *what;
    std::function<void()> op;
  } ops[] = {
      {"is_empty", [&] { EXPECT_EQ(1, lv_lib_stack_is_empty(&s)); }},
      {"is_full", [&] { EXPECT_EQ(1, lv_lib_stack_is_full(&s)); }},
      {"push", [&] { EXPECT_EQ(-1, lv_lib_stack_push(&s, &a)); }},
      {"pop", [&] { EXPECT_EQ(nullptr, lv_lib_stack_pop(&s)); }},
      {"top", [&] { EXPECT_EQ(nullptr, lv_lib_stack_top(&s)); }},
      {"clear", [&] { lv_lib_stack_clear_content(&s); }},
  };
  for (auto &o : ops) {
    std::string out = robot_test::capture(o.op).out;
    EXPECT_TRUE(has(out, "Warn", "Stack not initialized.")) << o.what << ": " << out;
  }
  // destroy stays silent on a stack without storage, where the six operations above warn.
  std::string out = robot_test::capture([&] { lv_lib_stack_destroy(&s); }).out;
  EXPECT_EQ("", out);
}
