// Simple script parameters: settings that record, replay, list and convert
// their own changes as ordinary parameter-change tokens, found by number or
// keyword in one registry.
#pragma once

#include "script/session_channel.h"

#include <functional>
#include <string>

struct playback_state;

class SimpleParam {
public:
    SimpleParam(int number, const char* keyword);
    virtual ~SimpleParam();
    // Text after the keyword to a token in the channel; failures show
    // through the text reader's error state.
    virtual void Parse(session_channel* channel, char** cursor) = 0;
    // Token payload to one text line.
    virtual bool Generate(session_channel* channel, token_header* header) = 0;
    // Reads the payload and applies it; the state is not used.
    virtual bool Playback(session_channel* channel, playback_state* state, token_header* header) = 0;
    // One element of the script list for this change, then past the payload.
    virtual bool ListGenerate(session_channel* channel, token_header* header) = 0;

    int number() const { return m_number; }
    // The parameter-change token this kind travels in (5, 6 or 349); a token
    // of another type is refused unread by Generate, Playback and ListGenerate.
    virtual short TokenType() const = 0;
    const std::string& keyword() const { return m_keyword; }

protected:
    int m_number;
    std::string m_keyword;
};

class SimpleFloatParam : public SimpleParam {
public:
    SimpleFloatParam(int number, const char* keyword, float minimum, float maximum, std::function<void(float)> setter);
    short TokenType() const override { return 5; }
    void Parse(session_channel*, char**) override;
    bool Generate(session_channel*, token_header*) override;
    bool Playback(session_channel*, playback_state*, token_header*) override;
    bool ListGenerate(session_channel*, token_header*) override;

private:
    float m_min, m_max;
    std::function<void(float)> m_setter;
};

class SimpleShortParam : public SimpleParam {
public:
    SimpleShortParam(int number, const char* keyword, short minimum, short maximum, std::function<void(short)> setter);
    short TokenType() const override { return 6; }
    void Parse(session_channel*, char**) override;
    bool Generate(session_channel*, token_header*) override;
    bool Playback(session_channel*, playback_state*, token_header*) override;
    bool ListGenerate(session_channel*, token_header*) override;

private:
    short m_min, m_max;
    std::function<void(short)> m_setter;
};

class SimpleBoolParam : public SimpleParam {
public:
    SimpleBoolParam(int number, const char* keyword, std::function<void(bool)> setter);
    short TokenType() const override { return 6; }
    void Parse(session_channel*, char**) override;
    bool Generate(session_channel*, token_header*) override;
    bool Playback(session_channel*, playback_state*, token_header*) override;
    bool ListGenerate(session_channel*, token_header*) override;

private:
    std::function<void(bool)> m_setter;
};

class SimpleWStringParam : public SimpleParam {
public:
    SimpleWStringParam(int number, const char* keyword, std::function<void(std::wstring)> setter);
    short TokenType() const override { return 349; }
    void Parse(session_channel*, char**) override;
    bool Generate(session_channel*, token_header*) override;
    bool Playback(session_channel*, playback_state*, token_header*) override;
    bool ListGenerate(session_channel*, token_header*) override;

private:
    std::function<void(std::wstring)> m_setter;
};

// The registry owns what it is given; a second object under a number in use
// replaces (and frees) the first.
void RegisterSimpleParam(SimpleParam* param);
bool IsSimpleParam(int number);
SimpleParam* GetSimpleParam(int number);
bool IsSimpleParamByKeyword(const char* keyword);
SimpleParam* GetSimpleParamByKeyword(const char* keyword);
void TerminateSimpleParams();
