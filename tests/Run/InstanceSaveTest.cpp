// An instance saved into a buffer and read back, and streams that are short or announce more than they hold.
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Variable.h"
#include "tests/Run/InstanceTestSupport.h"

namespace
{
class InstanceSave : public InstanceFixture
{
protected:
    void SetUp() override
    {
        m_SavedCount = g_VariableInstanceCount;
        g_VariableInstanceCount = 3;
    }
    void TearDown() override
    {
        g_VariableInstanceCount = m_SavedCount;
        InstanceFixture::TearDown();
    }

    // The saved form of a moving instance with three slot values.
    std::unique_ptr<IBuffer> Saved()
    {
        auto source = Make(12.25f, -7.5f, 100300);
        source->SetHSpeed(3.0f);
        source->SetVSpeed(-4.0f);
        source->SetAlarm(5, 40);
        source->m_TimelineIndex = 2;
        source->m_TimelineRunning = 1;
        // Where the last step ended, apart from the position that code moved on: a line standing after a load
        // runs what lies between the two, and no moment it had already run.
        source->m_TimelinePositionPrevious = 11.0f;
        source->m_TimelinePosition = 14.5f;
        source->m_TimelineSpeed = -0.25f;
        source->m_TimelineLoop = 1;
        source->m_PathEndAction = 3;
        for (int32_t i = 0; i < 3; ++i)
        {
            source->m_pSlots[i].kind = VALUE_REAL;
            source->m_pSlots[i].val = 10.0 + i;
        }
        auto buffer = std::make_unique<IBuffer>(64, BUFFER_GROW, 1);
        source->Serialise(buffer.get());
        m_SavedSize = buffer->m_Position;
        return buffer;
    }

    // A fixed buffer holding the first bytes of a saved form.
    static std::unique_ptr<IBuffer> Prefix(const IBuffer& full, int32_t bytes)
    {
        auto buffer = std::make_unique<IBuffer>(bytes > 0 ? bytes : 1, BUFFER_FIXED, 1);
        std::memcpy(buffer->m_pData, full.m_pData, size_t(bytes));
        buffer->m_Size = bytes;
        buffer->m_UsedSize = bytes;
        return buffer;
    }

    int32_t m_SavedCount = 0;
    int32_t m_SavedSize = 0;
};
} // namespace

TEST_F(InstanceSave, RoundTripKeepsStateAndSlots)
{
    auto buffer = Saved();
    buffer->Seek(0, 0);
    auto loaded = Make();
    ASSERT_TRUE(loaded->Deserialise(buffer.get(), false));
    EXPECT_EQ(loaded->m_ID, 100300);
    EXPECT_EQ(loaded->m_X, 12.25f);
    EXPECT_EQ(loaded->m_Y, -7.5f);
    EXPECT_EQ(loaded->m_Speed, 5.0f);
    EXPECT_NEAR(loaded->m_Direction, 53.1301f, 1e-3);
    EXPECT_EQ(loaded->GetAlarm(5), 40);
    EXPECT_EQ(loaded->m_TimelineIndex, 2);
    EXPECT_EQ(loaded->m_TimelineRunning, 1);
    EXPECT_EQ(loaded->m_TimelinePositionPrevious, 11.0f);
    EXPECT_EQ(loaded->m_TimelinePosition, 14.5f);
    EXPECT_EQ(loaded->m_TimelineSpeed, -0.25f);
    EXPECT_EQ(loaded->m_TimelineLoop, 1);
    EXPECT_EQ(loaded->m_PathEndAction, 3);
    EXPECT_EQ(loaded->m_BBoxLeft, 12);
    EXPECT_EQ(loaded->m_BBoxTop, -7);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(loaded->m_pSlots[i].val, 10.0 + i);
    EXPECT_EQ(buffer->m_Position, m_SavedSize);
}

TEST_F(InstanceSave, ShortStreamsAreRejectedAtEveryLength)
{
    auto full = Saved();
    for (int32_t bytes = 0; bytes < m_SavedSize; bytes += 3)
    {
        auto part = Prefix(*full, bytes);
        auto loaded = Make();
        EXPECT_FALSE(loaded->Deserialise(part.get(), false)) << bytes << " of " << m_SavedSize << " bytes";
    }
}

TEST_F(InstanceSave, ASlotCountBeyondTheBytesLeftIsRejected)
{
    auto full = Saved();
    // The slot count sits before the three values; each value is a kind word and an 8-byte real.
    int32_t countAt = m_SavedSize - 3 * 12 - 4;
    int32_t huge = 0x7FFFFFF0;
    std::memcpy(full->m_pData + countAt, &huge, 4);
    full->Seek(0, 0);
    auto loaded = Make();
    EXPECT_FALSE(loaded->Deserialise(full.get(), false));
    int32_t negative = -1;
    std::memcpy(full->m_pData + countAt, &negative, 4);
    full->Seek(0, 0);
    EXPECT_FALSE(loaded->Deserialise(full.get(), false));
}

TEST_F(InstanceSave, MoreSavedValuesThanSlotsAreReadPastNotWrittenPast)
{
    auto full = Saved();
    // Saved with three instance variables, loaded where there are only two.
    g_VariableInstanceCount = 2;
    auto loaded = Make();
    ASSERT_EQ(loaded->m_SlotCount, 2);
    full->Seek(0, 0);
    EXPECT_TRUE(loaded->Deserialise(full.get(), false));
    EXPECT_EQ(loaded->m_pSlots[0].val, 10.0);
    EXPECT_EQ(loaded->m_pSlots[1].val, 11.0);
    EXPECT_EQ(full->m_Position, m_SavedSize) << "the excess value is consumed";
}

TEST_F(InstanceSave, TheBoxIsMeasuredAgainstTheSpriteAsItIsAtLoad)
{
    // The saved box belongs to the sprite as it was then: one that has changed since gives the box again.
    const int32_t sprite = AddSprite(16, 16, 0, 0, false);
    auto source = Make(40.0f, 20.0f, 100300);
    source->SetSpriteIndex(sprite);
    auto buffer = std::make_unique<IBuffer>(64, BUFFER_GROW, 1);
    source->Serialise(buffer.get());
    ASSERT_EQ(source->m_BBoxRight, 55);
    Sprite_Data(sprite)->m_BBoxRight = 3;
    Sprite_Data(sprite)->m_BBoxBottom = 7;
    buffer->Seek(0, 0);
    auto loaded = Make();
    ASSERT_TRUE(loaded->Deserialise(buffer.get(), false));
    EXPECT_FALSE(loaded->CollidesWithPoint(50.0f, 25.0f, false)) << "no longer inside the sprite's box";
    EXPECT_TRUE(loaded->CollidesWithPoint(43.0f, 27.0f, false));
    if (loaded->m_BBoxDirty) loaded->ComputeBoundingBox();
    EXPECT_EQ(loaded->m_BBoxRight, 43);
    EXPECT_EQ(loaded->m_BBoxBottom, 27);
}
