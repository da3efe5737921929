#pragma once
// The trumpet screen: the player types a short message that the lobby server
// broadcasts to every player, under the nickname the lobby client keeps. It
// lists the trumpets the game-room client holds (newest at the top) and adds
// an accepted one to that list, so the hall's rolling line shows it too.
#include <string>
#include <vector>

#include "CallbackGuard.h"
#include "Protocol/DiscReason.h"
#include "Protocol/GameRoomRecords.h"
#include "Protocol/LobbyRecords.h"
#include "engine/EditBox.h"
#include "engine/Node.h"
#include "engine/TableView.h"

class SpeakerMessage : public eng::Layer,
                       public eng::EditBoxDelegate,
                       public eng::TableViewDataSource,
                       public eng::TableViewDelegate {
public:
    static constexpr int kTagPanel = 401;
    static constexpr int kTagProtect = 404;
    static constexpr int kTagPrompt = 405;
    static constexpr int kTagRowLabel = 100;
    // The message field holds 128 UTF-16 units with its terminator.
    static constexpr int kMaxUnits = 127;
    static constexpr float kRowWidth = 350;

    static eng::Scene* createScene();
    static SpeakerMessage* create();
    SpeakerMessage();
    ~SpeakerMessage() override;
    void onEnter() override;

    void backButtonTo();
    void onKeyReleased();
    void hornButtonTo();
    void onSendTrumpetClick();
    void onUserServiceCallback(CMD_GP_UserServiceRsp answer);
    void onDisconnectedCallback(ENUM_DISC_REASON reason);
    void connectFail();
    void createProtectLayer();
    void createpromptLayer(const char* text);
    void closePromptLayer();
    static bool isHaveChinese(const char* text);
    void creatTableview();

    void editBoxEditingDidBegin(eng::EditBox* box) override;
    void editBoxEditingDidEnd(eng::EditBox* box) override;
    void editBoxTextChanged(eng::EditBox* box, const std::string& text) override;
    void editBoxReturn(eng::EditBox* box) override;

    void scrollViewDidScroll(eng::TableView*) override {}
    void scrollViewDidZoom(eng::TableView*) override {}
    void tableCellTouched(eng::TableView*, eng::TableViewCell*) override {}
    eng::Size tableCellSizeForIndex(eng::TableView* table, long index) override;
    eng::TableViewCell* tableCellAtIndex(eng::TableView* table, long index) override;
    long numberOfCellsInTableView(eng::TableView* table) override;

    // The row text of a trumpet: "[" sender "]" ":" message.
    static std::string rowText(const CMD_GR_S_SendTrumpet& trumpet);
    // What the box shows of a typed text while nobody edits.
    static std::string shownForm(const std::string& text);

    // Tests.
    eng::EditBox* inputBox() const { return input_; }
    eng::TableView* table() const { return table_; }
    const std::vector<CMD_GR_S_SendTrumpet>& trumpets() const { return trumpets_; }
    const std::string& fullText() const { return fullText_; }
    const std::string& shownText() const { return shownText_; }

private:
    void build();
    void endRequest();
    // Reloads the rows and shows the top ones, the newest.
    void showNewest();

    eng::EditBox* input_ = nullptr;  // a child of the edit background
    std::string msgShow_;
    std::vector<CMD_GR_S_SendTrumpet> trumpets_;
    CMD_GP_SendTrumpet request_;
    eng::TableView* table_ = nullptr;  // a child of the message panel
    std::string fullText_;
    std::string shownText_;
    bool pending_ = false;  // a send is out
    bool built_ = false;
    CallbackGuard guard_;
};
