// The copies' rampage: a full health meter starts 500 steps of frenzy under their own music, a tinted
// overlay, a stream of particles and a shaking camera, while the meter drains to nothing.
#include "game/variants/Variant.h"

using namespace Game;

static bool HasParticles(CInstance* monster, CInstance* other)
{
    return Call(BUILTIN(part_system_exists), monster, other, {Get(monster, VAR(part_fennQuill))}).Truth();
}

static void Stream(CInstance* monster, CInstance* other, double perStep)
{
    Call(BUILTIN(part_emitter_stream), monster, other,
         {Get(monster, VAR(part_fennQuill)), Get(monster, VAR(part_fennQuill_emitter1)),
          Get(monster, VAR(part_fennQuill_particle1)), perStep});
}

static void Start(CInstance*& self, CInstance*& other, int32_t camera)
{
    With(Object::obj_main_engine, self, other,
         [&]
         {
             CallScript(Script::scr_audio_pause, self, other, {Sound::bgm_default});
             Set(self, VAR(music_bgm_rampage), CallScript(Script::scr_audio_play, self, other, {Sound::bgm_rampage}));
         });
    if (HasParticles(self, other))
    {
        Stream(self, other, 10);
        // The fresh overlay brings its own glow: the glow of the one it replaces goes with it, or each refill
        // would lay one more red glow over the sky.
        CallScript(Script::scr_instance_destroy, self, other, {Object::obj_fennQuill});
        CallScript(Script::scr_instance_destroy, self, other, {Object::obj_fennQuill_fg});
        Call(BUILTIN(instance_create), self, other, {0, 0, Object::obj_fennQuill});
    }
    With(camera, self, other, [&] { CallScript(Script::scr_flash_exe, self, other, {"YELLOW", -4, -4, -4, -4}); });
}

static void End(CInstance*& self, CInstance*& other)
{
    Set(self, VAR(is_rampaging), 0);
    // A freeze still running thaws with the end of the rampage.
    if (Greater(MonsterReal(self, VAR(timer_is_frozen)), 1)) Set(self, VAR(timer_is_frozen), 1);
    With(Object::obj_main_engine, self, other,
         [&]
         {
             CallScript(Script::scr_audio_stop, self, other, {Sound::bgm_rampage});
             CallScript(Script::scr_audio_resume, self, other, {Sound::bgm_default});
         });
    Set(self, VAR(is_flashing), 0);
    CallScript(Script::scr_health_update, self, other, {-MonsterReal(self, VAR(num_health))});
    if (HasParticles(self, other)) Stream(self, other, 0);
    for (const int32_t overlay : {Object::obj_fennQuill, Object::obj_fennQuill_fg})
        With(overlay, self, other,
             [&]
             {
                 CallScript(Script::TweenFire, self, other,
                            {Get(self, VAR(id)), Script::image_alpha__, 0, Script::EaseInCirc, 1, 0, 50});
             });
}

void VariantRampage(CInstance*& self, CInstance*& other)
{
    if (HasParticles(self, other))
        Call(BUILTIN(part_system_automatic_update), self, other, {Get(self, VAR(part_fennQuill)), 1});
    const int32_t camera = MonsterInstanceOf(GetGlobal(VAR(ID_CAMERA)));
    // At or past the rampage's length; a timer that holds no number is neither.
    if (GreaterOrEqual(MonsterReal(self, VAR(timer_max)), MonsterReal(self, VAR(timer_max_init))))
        Start(self, other, camera);

    // The particles keep their size on screen whatever the zoom; a zoom of 0 has no size to keep.
    CInstance* monster = self;
    With(camera, self, other,
         [&]
         {
             if (!Get(self, VAR(has_spawned)).Truth()) return;
             const double zoom = GetReal(self, VAR(zoom_target));
             if (Equal(zoom, 0) || !HasParticles(monster, self)) return;
             const Value particle = Get(monster, VAR(part_fennQuill_particle1));
             Call(BUILTIN(part_type_size), monster, self, {particle, 16 / zoom, 20 / zoom, 0, 0});
             Call(BUILTIN(part_type_scale), monster, self, {particle, zoom, zoom * 0.1});
         });

    if (!Greater(MonsterReal(self, VAR(timer_max)), 0)) return;
    Set(self, VAR(is_rampaging), 1);
    Set(self, VAR(is_flashing), 1);
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    const double small = GetGlobalReal(VAR(RULER_SMALL));
    With(camera, self, other,
         [&]
         {
             if (Get(self, VAR(is_shaking)).Truth())
             {
                 Set(self, VAR(x), Get(self, VAR(shake_x_init)));
                 Set(self, VAR(y), Get(self, VAR(shake_y_init)));
             }
             CallScript(Script::scr_shake_exe, self, other, {tiny * 0.075, small * 1.5});
         });
    Set(self, VAR(num_health), MonsterReal(self, VAR(num_health)) - MonsterReal(self, VAR(num_health_max)) / 500);
    const double left = MonsterReal(self, VAR(timer_max)) - 1;
    Set(self, VAR(timer_max), left);
    if (!Greater(left, 0)) End(self, other);
}
