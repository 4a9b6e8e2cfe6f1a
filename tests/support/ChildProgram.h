#pragma once

// A real program run as a child process, its standard output and error read into
// texts, for tests of a command-line tool. Start lets a test act on the child while
// it runs (send it a signal); Run waits for it at once.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

struct ProgramResult {
    int status = -1; // the exit status; -1 when the child ended by a signal
    std::string out;
    std::string err;
};

class ChildProgram {
public:
    ChildProgram(const std::string& program, const std::vector<std::string>& args)
    {
        // The outputs go to unnamed files rather than pipes, so that a child that
        // writes much never waits for the test to read.
        m_out = std::tmpfile();
        m_err = std::tmpfile();
        if (!m_out || !m_err)
            throw std::runtime_error("no temporary file for the child's output");
        std::vector<std::string> argvTexts{program};
        argvTexts.insert(argvTexts.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& arg : argvTexts)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        m_pid = fork();
        if (m_pid < 0)
            throw std::runtime_error("fork failed");
        if (m_pid == 0) {
            dup2(fileno(m_out), STDOUT_FILENO);
            dup2(fileno(m_err), STDERR_FILENO);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
    }
    ~ChildProgram()
    {
        if (m_pid > 0)
            Wait();
        std::fclose(m_out);
        std::fclose(m_err);
    }
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    void Signal(int signal) { kill(m_pid, signal); }

    ProgramResult Wait()
    {
        ProgramResult result;
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = 0;
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = Read(m_out);
        result.err = Read(m_err);
        return result;
    }

private:
    static std::string Read(std::FILE* file)
    {
        std::string text;
        std::rewind(file);
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            text.append(buffer, got);
        return text;
    }

    pid_t m_pid = 0;
    std::FILE* m_out = nullptr;
    std::FILE* m_err = nullptr;
};

inline ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args)
{
    return ChildProgram(program, args).Wait();
}
