#pragma once
// What the game hears from a game-centre service (sign-in and score services). No such service
// reports in this program; every operation does nothing unless overridden.

class JCGameCenter_Delegate {
public:
    virtual ~JCGameCenter_Delegate() = default;
    // The service's two status reports.
    virtual void onGameCenterStatus1() {}
    virtual void onGameCenterStatus2() {}
};
