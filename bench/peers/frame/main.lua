-- The peer of bench/FrameBench.cpp: N objects updated once a frame through a method call doing the same
-- arithmetic as the benchmark's Step event. love.run times its own loop and prints one line per size:
--   frame <N> <microseconds per frame> <frames>
local Walker = {}
Walker.__index = Walker

function Walker.new(i)
    return setmetatable({x = i % 640, y = i % 480, speed = 0}, Walker)
end

function Walker:update()
    self.x = self.x + self.speed * 0.5 + 1
    self.y = self.x * 0.25 - self.y
end

local function measure(count, seconds)
    local walkers = {}
    for i = 0, count - 1 do
        walkers[#walkers + 1] = Walker.new(i)
    end
    local getTime = love.timer.getTime
    -- Warm up so that the trace compiler has settled before timing starts.
    for _ = 1, 200 do
        for i = 1, count do
            walkers[i]:update()
        end
    end
    local frames, start = 0, getTime()
    local elapsed = 0
    while elapsed < seconds do
        for _ = 1, 50 do
            for i = 1, count do
                walkers[i]:update()
            end
        end
        frames = frames + 50
        elapsed = getTime() - start
    end
    return elapsed * 1e6 / frames, frames
end

function love.run()
    local seconds = tonumber(os.getenv("PEER_SECONDS") or "1") or 1
    for _, count in ipairs({1000, 10000}) do
        local us, frames = measure(count, seconds)
        print(string.format("frame %d %.3f %d", count, us, frames))
    end
    io.stdout:flush()
    return function() return 0 end
end
