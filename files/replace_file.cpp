#include "files/replace_file.h"

#include <string>

#include "files/backup.h"
#include "files/whole_file.h"
#include "runtime/errors.h"

namespace kalm {
namespace {

constexpr std::string_view kBackupExtension = ".BAK";

class Replacement {
  public:
    Replacement(std::string_view name, BackupRule rule)
        : file_(dos_link_target(name)), with_backup_(rule == BackupRule::keep_previous) {
        backup_ = file_;
        replace_extension(backup_, kBackupExtension);
        // Refused before anything is touched.
        if (with_backup_ &&
            (name.size() > kMaxFileNameLength || backup_.size() > kMaxFileNameLength ||
             file_.size() > kMaxFileNameLength))
            raise_system_error(kDosNameTooLong);
        // A file already named like its backup must not be deleted as its
        // own old backup: it is simply written over.
        if (dos_same_name(file_, backup_)) with_backup_ = false;
    }

    void run(const ContentWriter& write) {
        const int links = dos_link_count(file_);
        DosFile temporary = dos_create_temporary(file_);
        if (!temporary.is_open()) {
            write_in_place(write);
            return;
        }
        write(temporary);
        temporary.sync();
        check_ignored();
        if (links > 1) {
            if (with_backup_) {
                delete_file(backup_);
                check_ignored();
                copy_file(file_, backup_);
            }
            write_whole(write);
            return;
        }
        const bool moved = with_backup_ && make_backup_by_rename();
        try {
            dos_move_into_place(temporary, file_);
            check_ignored();
        } catch (const RunError& e) {
            if (moved) {
                // The file goes back under its name; the new text stays
                // with the caller.
                trap_errors([&] { rename_file(backup_, file_); });
            } else if (e.number() == 7000 + kDosAccessDenied && file_exists(file_)) {
                // A file the directory will not let us replace (another's,
                // in a sticky directory) is written in place, its new
                // content safe in the temporary file meanwhile.
                write_whole(write);
                return;
            }
            throw;
        }
    }

  private:
    // Deletes the old backup and renames the file to it; false when there
    // was no file to rename or it could not be renamed.
    bool make_backup_by_rename() {
        delete_file(backup_);
        check_ignored();
        try {
            rename_file(file_, backup_);
        } catch (const RunError& e) {
            // A new file has nothing to keep; a file that cannot be renamed
            // is written without a new backup.
            if (e.number() != 7000 + kDosFileNotFound && e.number() != 7000 + kDosAccessDenied)
                throw;
            return false;
        }
        check_ignored();
        return true;
    }

    // Where no temporary file can be made, the text is written over the file
    // itself, after the backup rule, as the design does it.
    void write_in_place(const ContentWriter& write) {
        if (with_backup_) make_backup_by_rename();
        write_whole(write);
    }

    void write_whole(const ContentWriter& write) {
        DosFile file = dos_open(file_, OpenMode::write);
        write(file);
        file.sync();
        file.close();
        check_ignored();
    }

    void check_ignored() const {
        if (const int error = ignored_.error()) raise_error(error);
    }

    const IgnoredFailures ignored_;
    const std::string file_;
    std::string backup_;
    bool with_backup_;
};

}  // namespace

void replace_file(std::string_view name, const ContentWriter& write, BackupRule rule) {
    Replacement(name.substr(0, name.find('\0')), rule).run(write);
}

}  // namespace kalm
