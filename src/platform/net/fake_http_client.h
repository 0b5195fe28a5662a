#pragma once
// An HttpClient without a network: records every post and answers from a script
// (a reply body or an error), in order. Safe to call from a worker thread.
#include "net/http_client.h"

#include <QMutex>
#include <deque>
#include <optional>

namespace zq {

class FakeHttpClient : public HttpClient {
public:
    struct Post {
        QString url;
        QList<FormField> fields;
        QString field(const QString& name) const
        {
            for (const FormField& f : fields)
                if (f.name == name)
                    return f.value;
            return {};
        }
    };

    FakeHttpClient() { HttpClient::setInstance(this); }
    ~FakeHttpClient() override { HttpClient::setInstance(nullptr); }

    void reply(const QByteArray& body)
    {
        QMutexLocker lock(&mutex_);
        script_.push_back({body, std::nullopt});
    }
    void fail(const HttpError& error)
    {
        QMutexLocker lock(&mutex_);
        script_.push_back({{}, error});
    }
    QList<Post> posts() const
    {
        QMutexLocker lock(&mutex_);
        return posts_;
    }

    // An unscripted post answers with an empty body.
    QByteArray postForm(const QString& url, const QList<FormField>& fields) override
    {
        QMutexLocker lock(&mutex_);
        posts_.append({url, fields});
        if (script_.empty())
            return {};
        const Step step = script_.front();
        script_.pop_front();
        if (step.error)
            throw *step.error;
        return step.body;
    }

private:
    struct Step {
        QByteArray body;
        std::optional<HttpError> error;
    };
    mutable QMutex mutex_;
    std::deque<Step> script_;
    QList<Post> posts_;
};

}  // namespace zq
