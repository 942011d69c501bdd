-- No window and no device: the peer times plain Lua updates only.
function love.conf(t)
    t.window = false
    t.modules.audio = false
    t.modules.sound = false
    t.modules.graphics = false
    t.modules.window = false
    t.modules.joystick = false
    t.modules.touch = false
    t.modules.video = false
    t.modules.physics = false
    t.modules.keyboard = false
    t.modules.mouse = false
end
