// A room with a physics world and instances with bodies, and calls of the physics built-ins by name as
// compiled code makes them.
#pragma once

#include "Files/Base/Code_Function.h"
#include "Files/Base/RunConfig.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Function/Function_Physics_Joints.h"
#include "Files/Object/Object_Main.h"
#include "Files/Physics/PhysicsFixture.h"
#include "Files/Physics/PhysicsWorld.h"
#include "Files/Room/Room_Class.h"
#include "Files/Instance/Instance.h"
#include "Files/Run/Run_Room.h"
#include "tests/Physics/LendWorld.h"
#include "tests/fixtures/ErrorReport.h"
#include "tests/fixtures/Values.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Sets up a bare engine state in which physics built-ins can be called without compiled code.
// SetUp makes one object, a world with no gravity and a room that borrows that world. Tests then
// place instances with Spawn, move time on with Step and reach the built-ins through Call. Console
// output is captured from SetUp to TearDown, so a test that captures stdout itself would clash
// with it. TearDown undoes the shared globals in an order that keeps each pointer valid while it
// is still in use.
class PhysicsCallFixture : public ::testing::Test
{
protected:
    // At this scale a half extent of 0.5 metres is 5 pixels, so a spawned box measures 10 by 10
    // pixels.
    static constexpr float kScale = 0.1f; // metres per pixel
    static constexpr int32_t kSpeed = 30;

    void SetUp() override
    {
        g_HeadlessNoDialogs = true;
        // Reports are read from the last error; their console copies would only crowd the test output.
        testing::internal::CaptureStdout();
        ClearError();
        Object_Init();
        m_ObjectIndex = Object_Add();
        m_pWorld = new CPhysicsWorld(kScale, kSpeed);
        m_pWorld->SetGravity(0.0f, 0.0f);
        LendWorld(m_Room, m_pWorld);
        Run_Room = &m_Room;
    }

    void TearDown() override
    {
        g_HeadlessNoDialogs = false;
        // The ids are read from the instances, so the map has to be emptied before the vector is.
        for (auto& instance : m_Instances)
            g_InstanceIdMap.Remove(instance->m_ID);
        m_Instances.clear();
        Run_Room = nullptr;
        // The room outlives the world as a member of the fixture, so its pointer is taken back
        // before the delete.
        LendWorld(m_Room, nullptr);
        delete m_pWorld;
        m_pWorld = nullptr;
        PhysicsFixture_FreeAll();
        Object_ClearAll();
        ClearError();
        const std::string output = testing::internal::GetCapturedStdout();
        // A failure's own lines went there too.
        if (HasFailure()) std::fputs(output.c_str(), stdout);
    }

    // An instance of the test object at (x, y) pixels; with a box body of half extents 0.5 metres
    // (dynamic when dense) unless body is false.
    CInstance* Spawn(float x, float y, bool body = true, float density = 1.0f)
    {
        // Ids follow the number of instances so far: the first is 100001, the second 100002.
        const int32_t id = 100001 + int32_t(m_Instances.size());
        m_Instances.push_back(std::make_unique<CInstance>(x, y, id, m_ObjectIndex, true));
        CInstance* instance = m_Instances.back().get();
        g_InstanceIdMap.Insert(id, instance);
        if (!body) return instance;
        CPhysicsFixture* fixture = PhysicsFixture_Create();
        // Fixture points are in metres here, not pixels, because they go straight into the
        // definition.
        fixture->SetPolygonShape();
        fixture->AddPoint(-0.5f, -0.5f);
        fixture->AddPoint(0.5f, -0.5f);
        fixture->AddPoint(0.5f, 0.5f);
        fixture->AddPoint(-0.5f, 0.5f);
        fixture->m_Density = density;
        m_pWorld->CreateBody(fixture, instance, 0.0f, 0.0f);
        // The definition is needed only until the body is made from it.
        PhysicsFixture_Delete(fixture->m_ID);
        return instance;
    }

    // The instance must have a body, as after Spawn with body left true; nothing is checked here.
    static b2Body* Body(const CInstance* instance) { return instance->m_pPhysicsObject->m_pBody; }

    void Step(int32_t steps)
    {
        // This steps the Box2D world itself, at 1/30 second a step, so 30 steps make one second.
        for (int32_t i = 0; i < steps; ++i)
            m_pWorld->GetWorld()->Step(1.0f / kSpeed, 8, 3);
    }

    static void Register()
    {
        // A static local is initialised once per process, so the tables are not registered again
        // by each Call.
        static const bool registered = [] {
            Physics_RegisterJointFunctions();
            Physics_RegisterParticleFunctions();
            Physics_RegisterDebugDrawFunctions();
            return true;
        }();
        (void)registered;
    }

    // The built-in's result (the result starts as real -12345, so that a result left alone shows).
    static double Call(const char* name, std::vector<double> args, CInstance* self = nullptr,
                       CInstance* other = nullptr)
    {
        Register();
        int32_t id = -1;
        for (int32_t i = 0; i < g_FunctionCount && id < 0; ++i)
            if (std::strcmp(g_pFunctions[i].m_Name, name) == 0) id = i;
        if (id < 0)
        {
            ADD_FAILURE() << "no built-in " << name;
            return 0.0;
        }
        EXPECT_EQ(g_pFunctions[id].m_ArgumentCount, int32_t(args.size())) << name;
        std::vector<RValue> values;
        for (double d : args)
            values.push_back(Fixture::Real(d));
        RValue result = Fixture::Real(-12345.0);
        // The function pointer is called directly below, so the current function is set by hand.
        g_pCurrentFunction = &g_pFunctions[id];
        g_pFunctions[id].m_pFunction(&result, self, other, int32_t(values.size()),
                                     values.empty() ? nullptr : values.data());
        // -99999 marks a result that is not a real, which keeps it apart from the untouched
        // -12345.
        const double real = result.Kind() == VALUE_REAL ? result.val : -99999.0;
        RValueRelease(&result);
        return real;
    }

    static void ClearError()
    {
        g_ErrorAborting = false;
        Fixture::ForgetLastError();
    }
    static std::string LastError() { return Fixture::LastError(); }
    static ::testing::AssertionResult Reported(const std::string& message) { return Fixture::Reported(message); }

    int32_t m_ObjectIndex = -1;
    CRoom m_Room;
    CPhysicsWorld* m_pWorld = nullptr;
    // Owning by pointer keeps what Spawn returned valid when the vector grows.
    std::vector<std::unique_ptr<CInstance>> m_Instances;
};
