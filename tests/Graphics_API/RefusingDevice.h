// A device that holds no texture larger than 16 pixels a side, with textures made at once or at their first draw,
// and on it a white image of 32 x 32 made into a slot: a slot the device has no picture of.
#pragma once

#include "Files/Base/Textures.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/Textures.h"
#include "Host/D3D9/GLDevice.h"
#include "tests/Graphics/ImageEncoders.h"

#include <cstdint>
#include <vector>

namespace Fixture
{
class CRefusingDevice
{
public:
    explicit CRefusingDevice(bool onDemand)
        : m_Kept(GLHost_Limits().maxTextureSize),
          m_Png(ImageFixtures::EncodePngRGBA(32, 32, std::vector<uint8_t>(32 * 32 * 4, 0xFF)))
    {
        DeviceTexture_SetCreateOnDemand(onDemand);
        GLHost_Limits().maxTextureSize = 16;
        // A texture made on demand decodes the image at its first draw: the image lives as long as the slot.
        m_Slot = Texture_CreateFromImage(m_Png.data(), int32_t(m_Png.size()), 0);
    }
    ~CRefusingDevice()
    {
        Restore();
        Texture_Free(m_Slot);
    }
    CRefusingDevice(const CRefusingDevice&) = delete;
    CRefusingDevice& operator=(const CRefusingDevice&) = delete;

    int32_t Slot() const { return m_Slot; }
    // The device as it was, once the draws are flushed and before the picture is read back.
    void Restore()
    {
        GLHost_Limits().maxTextureSize = m_Kept;
        DeviceTexture_SetCreateOnDemand(false);
    }

private:
    int32_t m_Kept;
    std::vector<uint8_t> m_Png;
    int32_t m_Slot = -1;
};
} // namespace Fixture
