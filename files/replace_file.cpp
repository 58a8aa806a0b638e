#include "files/replace_file.h"

#include <optional>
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
        temporary.close();
        check_ignored();
        // From here every step is undone when a later one fails.
        std::optional<DosAside> old_backup;
        bool moved = false;
        bool taking_name = false;
        bool writing_in_place = false;
        try {
            if (with_backup_) {
                old_backup = dos_set_aside(backup_);
                check_ignored();
                if (links > 1) {
                    copy_file(file_, backup_);
                } else if (links == 1) {
                    moved = rename_to_backup();
                    check_ignored();
                }
            }
            if (links > 1) {
                // Every name of the file sees the new text; the text is safe
                // in the temporary file meanwhile.
                writing_in_place = true;
                write_whole(write);
            } else {
                taking_name = true;
                dos_move_into_place(temporary, file_);
                check_ignored();
            }
        } catch (const RunError& e) {
            if (moved) trap_errors([&] { rename_file(backup_, file_); });
            if (taking_name && !moved && links == 1 && e.number() == 7000 + kDosAccessDenied) {
                // A file the directory will not let us replace (another's,
                // in a sticky directory) is written in place.
                if (old_backup) dos_drop_aside(*old_backup);
                write_whole(write);
                return;
            }
            if (writing_in_place) {
                // The file may be cut: its old content is in the new backup,
                // which stays.
                if (old_backup) dos_drop_aside(*old_backup);
                throw;
            }
            if (old_backup) dos_put_back(*old_backup);
            throw;
        }
        if (old_backup) dos_drop_aside(*old_backup);
    }

  private:
    // False when the file could not be renamed: it is then written without
    // a new backup.
    bool rename_to_backup() {
        try {
            rename_file(file_, backup_);
            return true;
        } catch (const RunError& e) {
            if (e.number() != 7000 + kDosFileNotFound && e.number() != 7000 + kDosAccessDenied)
                throw;
            return false;
        }
    }

    // Where no temporary file can be made, the text is written over the
    // file itself, after the backup rule, as a save always did.
    void write_in_place(const ContentWriter& write) {
        if (with_backup_) {
            delete_file(backup_);
            if (dos_link_count(file_) > 0) rename_to_backup();
        }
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
