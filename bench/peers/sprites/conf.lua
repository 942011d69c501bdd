-- The sprite peer needs a window and its renderer only.
function love.conf(t)
  t.identity = "skarnhold-sprite-peer"
  t.window.title = "sprite peer"
  t.window.width = 640
  t.window.height = 480
  t.window.vsync = 0
  t.modules.audio = false
  t.modules.sound = false
  t.modules.joystick = false
  t.modules.physics = false
end
