/*
 * Builds a panel for picking one of 240 avatars and carries the pick to the lobby server. Ticks,
 * touches and scrolling all end in manMenutolg or womanMenutolg, which keep the ticks, frames,
 * preview and chosenFace_ in step; chosenFace_ is what sureBtn sends. manFace_ and womanFace_
 * remember the last pick of each set, so switching sets returns to it. A request runs from sureBtn
 * through onModifyFaceClick to one of the two callbacks, with pending_ set and input off until
 * endRequest. The panel's ticks, carousels and frames must exist before a choice can be handled.
 */
#include "Services/ReplaceHead.h"

#include "Bank/BankShared.h"
#include "LobbyAddress.h"
#include "LobbyEngine.h"
#include "LobbyLayout.h"
#include "Services/ServiceLayers.h"
#include "Services/SetPersonInformation.h"
#include "ShellText.h"
#include "UserClass.h"
#include "VisibleRect.h"
#include "buffAnimation.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/SettingsStore.h"
#include "engine/Sprite.h"

namespace {

constexpr size_t kRefusalUnits = 50;
// The visible window of each carousel: with cells 28 wide it shows five whole cells and most of a
// sixth.
constexpr eng::Size kCarouselSize{165, 24};

// A tick box state: the empty box, or the box with its tick.
eng::MenuItemSprite* tickState(bool ticked) {
    auto* normal = eng::Sprite::create("ReplaceHead/cheakBg.png");
    auto* pressed = eng::Sprite::create("ReplaceHead/cheakBg.png");
    if (ticked) {
        // Each sprite gets a tick of its own, because a node can have only one parent.
        for (eng::Sprite* box : {normal, pressed}) {
            auto* tick = eng::Sprite::create("ReplaceHead/cheak.png");
            // With the position left at the origin, the negative anchor moves the tick right and
            // up by 0.45 of its size; a tick 20 wide starts at x = 9.
            tick->setAnchorPoint({-0.45f, -0.45f});
            box->addChild(tick);
        }
    }
    return eng::MenuItemSprite::create(normal, pressed);
}

}  // namespace

ReplaceHead* ReplaceHead::create() {
    return eng::createObject<ReplaceHead>();
}

ReplaceHead::ReplaceHead() {
    bank::takeLobbyCallbacks(
        guard_, [this](CMD_GP_UserServiceRsp r) { onUserServiceCallback(r); },
        [this](ENUM_DISC_REASON r) { onDisconnectedCallback(r); });
}

// Settles the starting face before any picture is loaded or node built, because the prefetch list,
// the preview, the ticks and the carousel offsets all derive from chosenFace_.
bool ReplaceHead::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    chosenFace_ = LobbyEngine::getInstance()->getFaceId();
    // Ids 0 to 119 are the man set and 120 to 239 the woman set; anything from 240 up counts as no
    // face and falls back to the settings.
    if (chosenFace_ >= 2 * kSetSize) {
        // Not signed in this run: the stored face, as the bar shows it.
        auto& store = eng::SettingsStore::instance();
        const char* key = store.getBool("UserOrVisitorSinin") ? "FacedId" : "visitorFacedId";
        // The remainder brings a stored id into range: 245 becomes 5.
        chosenFace_ = static_cast<uint16_t>(store.getInt(key) % (2 * kSetSize));
    }
    // Only the set that holds the face takes it; the other keeps its default, 0 or 120. Face 130
    // sets womanFace_ to 130 and leaves manFace_ at 0.
    if (chosenFace_ < kSetSize) {
        manFace_ = chosenFace_;
    } else {
        womanFace_ = chosenFace_;
    }
    // Read side by side first: one after another, decoding these is most of
    // the frame the chooser opens in.
    std::vector<std::string> pictures{"common/popBox.png",
                                      "ReplaceHead/RepHead.png",
                                      "common/close.png",
                                      "common/close-1.png",
                                      "common/sureItem.png",
                                      "common/sureItem-1.png",
                                      "common/cancelItem.png",
                                      "common/cancelItem-1.png",
                                      "ReplaceHead/ManBg.png",
                                      "ReplaceHead/WomanBg.png",
                                      "ReplaceHead/HeadpreView.png",
                                      "FenralloPage/headBg.png",
                                      "ReplaceHead/man.png",
                                      "ReplaceHead/woman.png",
                                      "ReplaceHead/cheakBg.png",
                                      "ReplaceHead/cheak.png",
                                      "ReplaceHead/replaceBg.png",
                                      UserClass::avatarPath(chosenFace_)};
    // Both carousels' first cells, and those the chosen avatar's starts with.
    const long inSight = static_cast<long>(kCarouselSize.width / kCellWidth) + 2;
    // 165 / 28 is cut to 5, so inSight is 7. For face 130 the woman set lists cells 0 to 6 and 10
    // to 16, while the man set, whose first is then 0, lists cells 0 to 6 twice.
    for (bool man : {true, false}) {
        const long first = (chosenFace_ < kSetSize) == man ? chosenFace_ % kSetSize : 0;
        for (long i = 0; i < inSight; ++i) {
            pictures.push_back(UserClass::avatarPath(faceOfCell(man, i)));
            pictures.push_back(UserClass::avatarPath(faceOfCell(man, first + i)));
        }
    }
    eng::TextureCache::instance().prefetch(pictures);
    panel_ = eng::Sprite::create("common/popBox.png");
    panel_->setPosition(VisibleRect::center());
    addChild(panel_);
    // Stored before the build steps below, which place everything from the panel's size; sureBtn
    // later uses it for the spinner.
    panelWidth_ = panel_->getContentSize().width;
    panelHeight_ = panel_->getContentSize().height;
    lobby::addPicture(panel_, "ReplaceHead/RepHead.png", {panelWidth_ / 2, panelHeight_ - 16}, 2);
    shell::swallowTouches(this);
    replaceHeadMenu();
    replaceHeadInit();
    return true;
}

// The menu sits at the panel's origin, so button places are panel coordinates. Close and cancel
// share one handler, and both drop the choice without sending it.
void ReplaceHead::replaceHeadMenu() {
    const float W = panelWidth_;
    const float H = panelHeight_;
    auto* menu =
        eng::Menu::create({lobby::button("common/close.png", "common/close-1.png", {W - 8, H - 22},
                                         [this] { bankCloseBtn(); }),
                           lobby::button("common/sureItem.png", "common/sureItem-1.png",
                                         {W / 2 - 60, H / 7}, [this] { sureBtn(); }),
                           lobby::button("common/cancelItem.png", "common/cancelItem-1.png",
                                         {W / 2 + 60, H / 7}, [this] { bankCloseBtn(); })});
    menu->setPosition(0, 0);
    panel_->addChild(menu);
}

void ReplaceHead::replaceHeadInit() {
    const float W = panelWidth_;
    const float H = panelHeight_;
    const eng::Vec2 m{W / 2, H / 2 + 5};
    lobby::addPicture(panel_, "ReplaceHead/ManBg.png", m, 0);
    lobby::addPicture(panel_, "ReplaceHead/WomanBg.png", {W / 2, H / 2 - 35}, 0);
    // The places chain from m to f to ring, so moving m moves all three, and the set names and
    // ticks follow f.y. On a 400 by 230 panel m is (200, 120), f is (110, 163) and ring about (70,
    // 161.6).
    const eng::Vec2 f{m.x - m.x / 2 + 10, m.y + m.y / 3 + 3};
    lobby::addPicture(panel_, "ReplaceHead/HeadpreView.png", f, 1);
    const eng::Vec2 ring{static_cast<float>(f.x / 2.0 + 15),
                         static_cast<float>(f.y / 2.0 + H / 2.8 - 2)};
    lobby::addPicture(panel_, "FenralloPage/headBg.png", ring, 2);
    UserClass user;
    previewAvatar_ = user.userHead();
    // Needs previewAvatar_ to be set already. It replaces the picture userHead gave with that of
    // chosenFace_, which may have come from the settings.
    showPreview(chosenFace_);
    previewAvatar_->setPosition(ring.x - 0.5f, ring.y + 1);
    panel_->addChild(previewAvatar_, 2);
    lobby::addPicture(panel_, "ReplaceHead/man.png", {W / 2 + 5, f.y}, 0);
    lobby::addPicture(panel_, "ReplaceHead/woman.png", {W / 2 + W / 5, f.y}, 0);

    // Index 0 is the empty box and index 1 the ticked one. The handlers set both toggles outright,
    // so touching the ticked box again does not leave it empty.
    manTick_ = eng::MenuItemToggle::create([this](eng::MenuItem*) { manMenutolg(); },
                                           {tickState(false), tickState(true)});
    manTick_->setPosition(W / 2 + 18, f.y);
    manTick_->setScale(1.05f);
    manTick_->setTag(kTagManTick);
    womanTick_ = eng::MenuItemToggle::create([this](eng::MenuItem*) { womanMenutolg(); },
                                             {tickState(false), tickState(true)});
    womanTick_->setPosition(W / 2 + W / 4, f.y);
    womanTick_->setScale(1.05f);
    womanTick_->setTag(kTagWomanTick);
    const bool woman = chosenFace_ >= kSetSize;
    manTick_->setSelectedIndex(woman ? 0 : 1);
    womanTick_->setSelectedIndex(woman ? 1 : 0);
    auto* ticks = eng::Menu::create({manTick_, womanTick_});
    ticks->setPosition(0, 0);
    panel_->addChild(ticks, 0, kTagTickMenu);
    // Comes last, since the carousels' delegate calls lead to the ticks and the preview.
    tableViewCreate();
}

void ReplaceHead::tableViewCreate() {
    const float W = panelWidth_;
    const float H = panelHeight_;
    const eng::Vec2 corners[2] = {{W / 5 + 1, H / 2 - 5}, {W / 5 + 1, H / 4 + 6.5f}};
    const int tags[2] = {kTagManTable, kTagWomanTable};
    const int frameTags[2] = {kTagManFrame, kTagWomanFrame};
    for (int i = 0; i < 2; ++i) {
        auto* table = CCCustomTableView::create(this, kCarouselSize);
        table->setDirection(CustomScrollView::Direction::Horizontal);
        table->setDelegate(this);
        table->setPosition(corners[i]);
        panel_->addChild(table, 0, tags[i]);
        // tableCellAtIndex picks the set by the table's tag, so the tag has to be given by
        // addChild first; an untagged table would be filled as the woman set.
        table->reloadData();
        table->setBounceable(true);
        table->setTouchEnabled(true);
    }
    // The frames lie over the carousels; the one shown marks the active set.
    for (int i = 0; i < 2; ++i) {
        auto* frame = lobby::addPicture(panel_, "ReplaceHead/replaceBg.png",
                                        {W / 5, corners[i].y - 1}, 0, {0, 0});
        frame->setScale(0.9f);
        frame->setTag(frameTags[i]);
    }
    const bool woman = chosenFace_ >= kSetSize;
    panel_->getChildByTag(kTagManFrame)->setVisible(!woman);
    panel_->getChildByTag(kTagWomanFrame)->setVisible(woman);
    // The current avatar stands first in its carousel.
    if (woman) {
        // Cell 0 of this carousel shows face 120, so face 130 gives (120 - 130) * 28 = -280, which
        // brings cell 10 to the left edge.
        carousel(false)->setContentOffset(
            {static_cast<float>(kSetSize - chosenFace_) * kCellWidth, 0}, false);
    } else {
        // Here the cell index equals the face: face 3 gives an offset of -84.
        carousel(true)->setContentOffset({-static_cast<float>(chosenFace_) * kCellWidth, 0}, false);
    }
}

// The cast relies on these two tags being used on the panel for nothing but the tables of
// tableViewCreate.
CCCustomTableView* ReplaceHead::carousel(bool manSet) const {
    return static_cast<CCCustomTableView*>(
        panel_->getChildByTag(manSet ? kTagManTable : kTagWomanTable));
}

// Wraps an index of either sign onto the 120 faces of a set. The addition and second remainder are
// there because C++ gives a negative remainder for a negative index. Man cell 125 is face 5, woman
// cell 125 is face 125, and man cell -1 is face 119.
uint16_t ReplaceHead::faceOfCell(bool manSet, long index) {
    const long face = (index % kSetSize + kSetSize) % kSetSize;
    return static_cast<uint16_t>(manSet ? face : face + kSetSize);
}

void ReplaceHead::showPreview(uint16_t face) {
    previewAvatar_->setTexture(UserClass::avatarPath(face));
}

// ---- choosing

void ReplaceHead::manMenutolg() {
    // The toggles do not know of each other, so both are set here, as are both frames. The preview
    // and chosenFace_ go back to the set's last pick: after man 7 and then woman 130, touching the
    // man tick chooses 7 again. The carousels are not scrolled.
    womanTick_->setSelectedIndex(0);
    manTick_->setSelectedIndex(1);
    panel_->getChildByTag(kTagManFrame)->setVisible(true);
    panel_->getChildByTag(kTagWomanFrame)->setVisible(false);
    showPreview(manFace_);
    chosenFace_ = manFace_;
}

// The mirror of manMenutolg; a change to one is needed in the other, or the two sets stop
// excluding each other.
void ReplaceHead::womanMenutolg() {
    manTick_->setSelectedIndex(0);
    womanTick_->setSelectedIndex(1);
    panel_->getChildByTag(kTagWomanFrame)->setVisible(true);
    panel_->getChildByTag(kTagManFrame)->setVisible(false);
    showPreview(womanFace_);
    chosenFace_ = womanFace_;
}

// Switching the set first previews and chooses its previous face, so both must be written again
// afterwards. With manFace_ at 7, choosing man cell 9 passes through 7 and ends with the preview,
// manFace_ and chosenFace_ at 9.
void ReplaceHead::choose(bool manSet, long index) {
    const uint16_t face = faceOfCell(manSet, index);
    if (manSet) {
        manMenutolg();
        manFace_ = face;
    } else {
        womanMenutolg();
        womanFace_ = face;
    }
    showPreview(face);
    chosenFace_ = face;
}

// Scrolls the touched cell to the left edge, a cell at x = 140 needing an offset of -140, and
// chooses it at once without waiting for the scroll to end.
void ReplaceHead::tableCellTouched(CCCustomTableView* table, eng::TableViewCell* cell) {
    table->setContentOffset({-cell->getPositionX(), cell->getPositionY()}, true);
    choose(table->getTag() == kTagManTable, cell->getIdx());
}

void ReplaceHead::tableCellInVisibleFirst(CCCustomTableView* table, long column) {
    choose(table->getTag() == kTagManTable, column);
}

// The offsets in tableViewCreate count in the same kCellWidth; the two must agree for the chosen
// face to stand at the left edge.
eng::Size ReplaceHead::tableCellSizeForIndex(CCCustomTableView*, long) {
    return {kCellWidth, 48};
}

// Far more cells than faces: a set repeats for 83 full rounds and 40 cells more, so scrolling on
// from its last face comes to its first again.
long ReplaceHead::numberOfCellsInTableView(CCCustomTableView*) {
    return kCells;
}

// Serves both tables. A new cell is built only when dequeueCell gives none, or one without an
// avatar sprite under kTagCellAvatar, and cellsBuilt_ counts just these.
eng::TableViewCell* ReplaceHead::tableCellAtIndex(CCCustomTableView* table, long index) {
    const std::string picture =
        UserClass::avatarPath(faceOfCell(table->getTag() == kTagManTable, index));
    // A recycled cell only changes its picture.
    if (eng::TableViewCell* cell = table->dequeueCell()) {
        if (auto* avatar = dynamic_cast<eng::Sprite*>(cell->getChildByTag(kTagCellAvatar))) {
            avatar->setTexture(picture);
            return cell;
        }
    }
    ++cellsBuilt_;
    auto* cell = eng::TableViewCell::create();
    auto* avatar = eng::Sprite::create(picture);
    avatar->setPosition(11, 10);
    cell->addChild(avatar, 0, kTagCellAvatar);
    return cell;
}

// ---- sending

void ReplaceHead::bankCloseBtn() {
    removeFromParent();
}

// Locks the screen, then sends. The input lock and the spinner are both undone in endRequest, so
// each way out of a request has to pass through it.
void ReplaceHead::sureBtn() {
    shell::setAllInput(false);
    auto* spinner = buffAnimation::create();
    spinner->setPosition(panelWidth_ / 2, panelHeight_ / 2);
    shell::swallowTouches(spinner);
    panel_->removeChildByTag(kTagSpinner);
    panel_->addChild(spinner, 4, kTagSpinner);
    onModifyFaceClick(eng::SettingsStore::instance().getInt("id"), chosenFace_);
}

void ReplaceHead::onModifyFaceClick(int userId, int face) {
    auto& store = eng::SettingsStore::instance();
    CMD_GP_SystemFaceInfo request;
    request.faceId = static_cast<uint16_t>(face);
    request.userId = static_cast<uint32_t>(userId);
    // The stored sign-in digest of the current kind of sign-in.
    request.password = shell::digestFromData(
        store.getData(store.getBool("UserOrVisitorSinin") ? "password" : "VisitorBankPassword"));
    // Set before the send, because onUserServiceCallback drops an answer that finds it false.
    pending_ = true;
    if (!LobbyEngine::getInstance()->modifyFace(request, LobbyAddress::host(),
                                                LobbyAddress::port())) {
        // Input has to be back on before the prompt appears, or its button could not be pressed.
        endRequest();
        connectFail(shell::stringsText("Disconect").c_str());
    }
}

// Also runs when no request is out, from onDisconnectedCallback, so each step must hold in that
// case too.
void ReplaceHead::endRequest() {
    pending_ = false;
    shell::setAllInput(true);
    panel_->removeChildByTag(kTagSpinner);
}

// An answer of any kind ends the request. The chooser closes only on an accepted face; after a
// refusal or an unknown kind it stays open with the choice kept.
void ReplaceHead::onUserServiceCallback(CMD_GP_UserServiceRsp answer) {
    if (!pending_) {
        return;
    }
    endRequest();
    if (answer.kind == USER_SERVICE_FACE_INFO) {
        // The face that the answer carries is stored and shown, not chosenFace_.
        const uint16_t face = answer.reader().u16(0);
        auto& store = eng::SettingsStore::instance();
        store.setInt(store.getBool("UserOrVisitorSinin") ? "FacedId" : "visitorFacedId", face);
        if (auto* screen = dynamic_cast<SetPersonInformation*>(getParent())) {
            screen->setReplaceHeadSprite(face);
        }
        // Comes last: the parent must be read before the chooser is detached, and no member may be
        // used after it.
        removeFromParent();
    } else if (answer.kind == USER_SERVICE_OPERATE_FAILURE) {
        connectFail(answer.text(4, kRefusalUnits).c_str());
    } else {
        eng::logPrint(eng::LogLevel::Error, "Kovi.C", "ReplaceHead: answer of kind %d ignored",
                      answer.kind);
    }
}

// Any other reason shows the prompt even when no request is out.
void ReplaceHead::onDisconnectedCallback(ENUM_DISC_REASON reason) {
    // A close by the server ends nothing unless it cut the request short.
    if (reason == DISC_REASON_SERVER_CLOSED && !pending_) {
        return;
    }
    endRequest();
    connectFail(shell::loginText("isBankConnect").c_str());
}

// While a prompt is open a later message is dropped, so the first one stays readable. The box
// hangs on the chooser and not on the panel, because the back key in SetPersonInformation looks
// for a prompt among the chooser's own children.
void ReplaceHead::connectFail(const char* text) {
    if (!text || getChildByTag(kTagPrompt)) {
        return;
    }
    auto* box = eng::Sprite::create("loginPage/dialogBox.png");
    box->setPosition(VisibleRect::center());
    addChild(box, 20, kTagPrompt);
    shell::swallowTouches(box);
    const eng::Size s = box->getContentSize();
    auto* label = eng::Label::create(text, "", 10, {}, eng::HAlign::Center);
    label->setPosition(s.width / 2, s.height / 2 + 15);
    box->addChild(label);
    auto* menu = eng::Menu::create(
        {lobby::button("common/sureItem.png", "common/sureItem-1.png",
                       {s.width / 2, s.height / 2 - 20}, [this, box] { removeDialog(box); })});
    menu->setPosition(0, 0);
    box->addChild(menu);
}

// Taking the box off also frees its tag, so connectFail can show the next message.
void ReplaceHead::removeDialog(eng::Node* box) {
    box->removeFromParent();
}
