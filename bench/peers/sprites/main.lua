-- The sprite benchmark's scene drawn the way a LÖVE game draws many sprites: one SpriteBatch refilled every
-- frame with 10,000 rotated 32 x 32 sprites at ((37i + frame) mod 608, 53i mod 448), drawn and presented
-- without vsync. Prints "frame <ms per frame>" as the median of five runs of 200 frames.
local SPRITES, FRAMES, RUNS = 10000, 200, 5

function love.run()
  local data = love.image.newImageData(32, 32)
  data:mapPixel(function(x, y) return x / 31, y / 31, 0.5, 1 end)
  local batch = love.graphics.newSpriteBatch(love.graphics.newImage(data), SPRITES, "stream")
  local times = {}
  for run = 1, RUNS do
    local start = love.timer.getTime()
    for frame = 0, FRAMES - 1 do
      love.event.pump()
      batch:clear()
      for i = 0, SPRITES - 1 do
        batch:add((37 * i + frame) % 608, (53 * i) % 448, math.rad(i % 360), 1, 1, 16, 16)
      end
      love.graphics.clear()
      love.graphics.draw(batch)
      love.graphics.present()
    end
    times[run] = (love.timer.getTime() - start) * 1000 / FRAMES
  end
  table.sort(times)
  print(string.format("frame %.3f", times[math.ceil(RUNS / 2)]))
  io.stdout:flush()
  return function() return 0 end
end
