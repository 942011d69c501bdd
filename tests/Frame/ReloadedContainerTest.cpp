// The container an executable carries is read by every pass of the restart loop from the same memory: what a
// pass's reading rewrote there is given back when its rooms shut down, so that the next pass reads the rooms as
// the first did.
#include "Files/Code/Code_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_RoomChange.h"
#include "tests/Frame/FrameWorld.h"
#include "tests/fixtures/TestLink.h"

#include <vector>

using namespace FrameScene;

TEST_F(FrameWorld, TheNextPassReadsTheRoomsOfTheSameContainerBytesAsTheFirstDid)
{
    // A room without placed instances, whose empty list the reading marks in the record.
    Start({Object("obj_a", {})},
          {Room("rm", {Place(0, 100001, 0, 0, TEST_CODE_CREATION), Place(0, 100002)}), Room("rm_empty", {})});
    const auto creationCodes = []()
    {
        std::vector<int32_t> codes;
        const CRoom* room = Room_Data(0);
        for (int32_t i = 0; room != nullptr && i < room->m_InstanceDefinitions.count; ++i)
        {
            const CCode* code = Code_GetByIndex(room->InstanceDefinition(i).codeIndex);
            codes.push_back(code != nullptr ? code->m_CodeIndex : -1);
        }
        return codes;
    };
    ASSERT_EQ(creationCodes(), (std::vector<int32_t>{TEST_CODE_CREATION, -1}));
    // The pass ends: its rooms go while the container is still the one it read.
    RuntimeRooms_SetLength(0);
    Run_SetCurrentRoom(nullptr);
    Room_Shutdown();
    const std::vector<uint8_t> bytes = m_Loaded->bytes;
    TearDown();
    SetUp();
    TestLink_Install();
    m_Loaded = std::make_unique<Fixture::CLoadedContainer>(bytes);
    ASSERT_TRUE(m_Loaded->fullPass) << m_Loaded->log;
    EXPECT_EQ(creationCodes(), (std::vector<int32_t>{TEST_CODE_CREATION, -1}));
    EXPECT_EQ(Room_Data(1)->m_InstanceDefinitions.count, 0);
}
