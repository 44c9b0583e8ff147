// The compact text of condition and trigger records: every length on both sides of the bytes
// kept in place, NUL bytes inside, copies and moves, assignments from a part of itself, and an
// assignment whose block can not be had.
#include "ShortText.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

// The size of the next array allocation of this thread that fails; 0: none fails.
thread_local size_t g_failingArraySize = 0;

}  // namespace

// The program's array allocations, made to fail on request. The others go to the ordinary ones.
void* operator new[](size_t size)
{
    if (size != 0 && size == g_failingArraySize) {
        g_failingArraySize = 0;
        throw std::bad_alloc();
    }
    return ::operator new(size);
}
void operator delete[](void* block) noexcept { ::operator delete(block); }
void operator delete[](void* block, size_t) noexcept { ::operator delete(block); }

namespace {

std::vector<std::string> Texts()
{
    std::vector<std::string> texts;
    for (size_t size : {0, 1, 14, 15, 16, 17, 63, 127, 300})
        texts.push_back(std::string(size, 'a'));
    for (std::string& text : texts)
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = char('a' + i % 26);
    texts.push_back(std::string("a\0b", 3));
    texts.push_back(std::string(20, '\0'));
    return texts;
}

void ExpectHolds(const ShortText& text, const std::string& expected)
{
    EXPECT_EQ(text.size(), expected.size());
    EXPECT_EQ(text.empty(), expected.empty());
    EXPECT_EQ(text.View(), expected);
    EXPECT_EQ(text.c_str()[expected.size()], '\0') << "ends with a NUL byte";
}

TEST(ShortText, HoldsEveryLengthThroughCopiesAndMoves)
{
    ExpectHolds(ShortText(), "");
    for (const std::string& expected : Texts()) {
        SCOPED_TRACE(expected.size());
        ShortText text(expected);
        ExpectHolds(text, expected);
        ShortText copy(text);
        ExpectHolds(copy, expected);
        ExpectHolds(text, expected);
        ShortText moved(std::move(copy));
        ExpectHolds(moved, expected);
        ExpectHolds(copy, "");
        for (const std::string& before : Texts()) {
            ShortText assigned(before);
            assigned = text;
            ExpectHolds(assigned, expected);
            ShortText moveAssigned(before);
            ShortText source(expected);
            moveAssigned = std::move(source);
            ExpectHolds(moveAssigned, expected);
            ExpectHolds(source, "");
        }
    }
}

TEST(ShortText, TakesAPartOfItself)
{
    for (const std::string& whole : Texts()) {
        for (size_t begin : {size_t(0), size_t(1), whole.size() / 2}) {
            for (size_t length : {size_t(0), size_t(3), size_t(15), size_t(16), whole.size()}) {
                if (begin > whole.size())
                    continue;
                SCOPED_TRACE(testing::Message() << whole.size() << " from " << begin << " length " << length);
                ShortText text(whole);
                text.assign(text.View().substr(begin, length));
                ExpectHolds(text, whole.substr(begin, length));
            }
        }
        ShortText text(whole);
        text = text;
        ExpectHolds(text, whole);
        text = std::move(text);
        ExpectHolds(text, whole);
    }
}

TEST(ShortText, AFailedAllocationLeavesTheTextAsItWas)
{
    for (const std::string& before : Texts()) {
        SCOPED_TRACE(before.size());
        const std::string longer(before.size() + 20, 'z');
        ShortText text(before);
        g_failingArraySize = longer.size() + 1;
        EXPECT_THROW(text.assign(longer), std::bad_alloc);
        g_failingArraySize = 0;
        ExpectHolds(text, before);
        text.assign(longer);
        ExpectHolds(text, longer);
    }
}

}  // namespace
