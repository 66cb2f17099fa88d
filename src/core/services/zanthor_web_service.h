#pragma once

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

class QNetworkAccessManager;

// The static JSON files on the maker's web host (the host is a deployment setting). One instance for the run.
class ZanthorWebService {
public:
    static ZanthorWebService& instance();

    // Brings the stored report topic up to date for the kept restaurant: unless it already names that
    // restaurant, reads the topic file (5 s at most) and stores the restaurant's topic, -1 when the file has
    // none. Never fails: on any failure nothing is stored.
    QCoro::Task<void> ensureTelegramTopic();

    static constexpr std::chrono::milliseconds kTopicTimeout = std::chrono::seconds(5);

private:
    ZanthorWebService();
    ~ZanthorWebService();
    QNetworkAccessManager& network();

    std::unique_ptr<QNetworkAccessManager> m_network;
};
