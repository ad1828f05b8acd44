/*
 * Makes the flow types known to the engine under string names, in one function that takes the
 * registry to fill. Types that build on another registered type name it as a second template
 * argument, and that base is registered further up. The animator callback is the exception: it
 * goes into a separate global table.
 */
#include "flow/FlowTypes.h"

#include "engine/animation/AnimatorStateBehaviour.h"
#include "engine/content/TypeRegistry.h"
#include "flow/AnimatorStateBehaviourCallback.h"
#include "flow/DerivedLevelController.h"
#include "flow/FollowPath.h"
#include "flow/LevelStorage.h"
#include "flow/RoutineRunner.h"
#include "flow/StateBasedTemplate.h"
#include "flow/StateBehaviours.h"
#include "flow/StateEvents.h"
#include "flow/StateMachineBehaviour.h"

void RegisterFlowTypes(engine::TypeRegistry& registry) {
    using namespace Tessmark;
    registry.Register<RoutineRunner>("RoutineRunner");
    registry.Register<LevelAsset>("LevelAsset");
    // The second argument states the base, which ties this asset kind to LevelAsset, the type that
    // LevelStorage holds its references as.
    registry.Register<TemplateBasedLevelAsset, LevelAsset>("TemplateBasedLevelAsset");
    registry.Register<LevelStorage>("LevelStorage");
    registry.Register<LevelController>("LevelController");
    // Besides the type, both triggers are registered as methods taking one float, which is the
    // delay in seconds of game time.
    registry.Register<DerivedLevelController, LevelController>("DerivedLevelController")
        .template MethodWithArgument<&DerivedLevelController::TriggerWinLevel, float>("TriggerWinLevel")
        .template MethodWithArgument<&DerivedLevelController::TriggerLoseLevel, float>("TriggerLoseLevel");
    registry.Register<StateGameController>("StateGameController");
    registry.Register<Template::GameOverUI>("GameOverUI");
    registry.Register<Template::StateUIController>("StateUIController");
    registry.Register<Template::StateBasedGameLoopManager>("StateBasedGameLoopManager");
    registry.Register<Template::StateBasedAnalyticsEmitter>("StateBasedAnalyticsEmitter");
    registry.Register<Template::StateBasedLevelEndSoundFX>("StateBasedLevelEndSoundFX");
    registry.Register<Template::StateBasedWinParticleController>("StateBasedWinParticleController");
    registry.Register<StateMachine::FollowPath>("FollowPath");

    using namespace StateMachineBehaviour;
    registry.Register<StateBehaviour>("StateBehaviour");
    registry.Register<StateEvent>("StateEvent");
    registry.Register<State::EventTriggerTransition>("EventTriggerTransition");
    registry.Register<State>("State");
    registry.Register<StateMachineController>("StateMachineController");
    registry.Register<CharacterBehaviour, StateBehaviour>("CharacterBehaviour");
    registry.Register<Idle, CharacterBehaviour>("Idle");
    registry.Register<Patrol, CharacterBehaviour>("Patrol");
    registry.Register<Chasing, CharacterBehaviour>("Chasing");
    registry.Register<EnterTrigger, StateEvent>("EnterTrigger");
    registry.Register<ExitTrigger, StateEvent>("ExitTrigger");
    registry.Register<WaitTrigger, StateEvent>("WaitTrigger");
    // This table is process-wide and independent of the registry passed in, so filling a second
    // registry registers the same name here again.
    engine::AnimatorStateBehaviourTypes::Global().Register<AnimatorStateBehaviourCallback>(
        "AnimatorStateBehaviourCallback");
}
