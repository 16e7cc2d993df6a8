#pragma once

#include "speech/EspeakSynth.h"
#include "speech/KanaReader.h"

#include <gtest/gtest.h>

// The real MeCab reader and espeak-ng voice, opened once for a suite of reading cases.
class RealSpeechTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        reader = new KanaReader;
        ASSERT_TRUE(reader->open(KanaReader::defaultDictionaryFolder()));
        ASSERT_TRUE(EspeakSynth::shared().open());
    }
    static void TearDownTestSuite()
    {
        delete reader;
        reader = nullptr;
    }

    static inline KanaReader *reader = nullptr;
};
