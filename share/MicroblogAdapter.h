#pragma once

#include "platform/ui/ViewController.h"
#include "share/MBEngine.h"
#include "share/MBSendView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Image;
}  // namespace platform

// Shares what the user reads to the microblog service: it checks the
// network, signs in when needed, opens the compose panel and tells the
// outcome in alerts; after each sign-in it keeps the user's name and
// picture address in the user defaults. Its own view is never shown. The
// article view makes one with ViewController::create<MicroblogAdapter>()
// and keeps it for its life.
class MicroblogAdapter : public platform::ViewController, public MBSendViewDelegate, public MBEngineDelegate {
public:
    // What the user is told.
    static constexpr char NoNetworkMessage[] = "亲！网络不佳！";
    static constexpr char SignedInMessage[] = "登录成功！";
    static constexpr char SignInFailedMessage[] = "登录失败，请稍后再试！";
    static constexpr char SignInRefusedMessage[] = "您已取消授权！";
    static constexpr char SignInLostMessage[] = "微博登录已过期，请重新分享以登录！";
    static constexpr char SentMessage[] = "微博发送成功！";
    static constexpr char SendFailedMessage[] = "亲！网络不佳，微博发送失败！";
    static constexpr char OkButtonTitle[] = "确定";

    ~MicroblogAdapter() override;

    // Shares `text` with `image` (none when the cover cannot be read); the
    // article view passes type 0. Without the internet it only says so;
    // signed in (a user id, a token and an expiry still ahead) it opens the
    // compose panel; otherwise it opens the sign-in, and the user shares
    // again once signed in.
    virtual void microblogSendMethodWithText(
        const std::string& text, std::shared_ptr<const platform::Image> image, int type);

    // An alert with no title, `text` and the one button "确定".
    void showAlert(const std::string& text);
    // Reads the stored sign-in, as the engine of this share read it.
    void readMicroblogAccessToken();

    // The engine of the latest share, and the sign-in it found.
    const std::shared_ptr<MBEngine>& microblogEngine() const { return microblogEngine_; }
    const std::optional<std::string>& mb_userID() const { return mb_userID_; }
    const std::optional<std::string>& mb_accessToken() const { return mb_accessToken_; }
    double mb_expireTime() const { return mb_expireTime_; }
    // The compose panel of the latest share that opened one.
    const std::shared_ptr<MBSendView>& sendView() const { return sendView_; }

    // MBEngineDelegate
    void engineDidLogIn(MBEngine& engine) override;
    void engineDidFailToLogInWithError(MBEngine& engine, const MBError& error) override;

    // MBSendViewDelegate
    void sendViewDidFinishSending(MBSendView& view, int type) override;
    void sendViewDidFailWithError(MBSendView& view, const MBError& error, int type) override;
    void sendViewNotAuthorized(MBSendView& view) override;
    void sendViewAuthorizeExpired(MBSendView& view) override;

    // The service's answer says the token is no longer good (expired or unknown to it).
    static bool isSignInRejected(const MBError& error);
    // The user refused the application on the sign-in page.
    static bool isSignInRefused(const MBError& error);

private:
    // Writes "screen_name" and "profile_image_url" from a profile answer;
    // what the answer lacks is removed.
    static void storeProfile(const std::optional<std::string>& answer);
    // The stored sign-in is no good any more: it goes, and the user is told.
    void signInLost(MBSendView& view);

    std::shared_ptr<MBEngine> microblogEngine_;
    std::optional<std::string> mb_userID_;
    std::optional<std::string> mb_accessToken_;
    double mb_expireTime_ = 0;
    std::shared_ptr<MBSendView> sendView_;
    // The engine whose profile look-up is under way: a new share must not cancel it.
    std::shared_ptr<MBEngine> profileEngine_;
};
