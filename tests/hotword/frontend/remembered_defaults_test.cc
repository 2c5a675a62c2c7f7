#include <gtest/gtest.h>

#include "agc.h"

// Its own executable, so no other test has set the remembered values yet.
TEST(AgcWrapperDefaults, RememberedValuesStartAt4And5) {
  EXPECT_EQ(agc_targetlevel, 4);
  EXPECT_EQ(agc_targetpower, 5);
  int status = 0;
  AgcHandle* h = AGC_Init(16000, 160, 1, &status);
  ASSERT_NE(h, nullptr);
  // A level set before any power pairs with the initial power 5.
  EXPECT_EQ(AGC_SetPara(h, "AGC_Level", "3"), 1);
  EXPECT_EQ(h->agc->config.compression_gain_db, 5);
  EXPECT_EQ(h->agc->config.target_level_dbfs, 3);
  AGC_Exit(h);
}
