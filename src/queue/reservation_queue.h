#pragma once
// The reservation queue: eight parallel columns, one song record per index, entry 0 the song
// playing. The columns always have the same length, equal to the main window's QueueCount.
// User-interface thread only.
#include <array>
#include <string>
#include <vector>

namespace vocari {
class Form1;
}

namespace vocari::queue {

using Column = std::vector<std::string>;

// The value of the count text TxtSongSum; 0 when it is no number.
int SongSum(const std::string& text);

class ReservationQueue {
 public:
  explicit ReservationQueue(Form1& form);
  ReservationQueue(const ReservationQueue&) = delete;
  ReservationQueue& operator=(const ReservationQueue&) = delete;

  // The queue columns: number, title, singer, channel, singer group, language, word count, path.
  Column LstSong, LstSongName, LstSinger, LstChannel, LstSex, LstLang, LstNum, LstSongPath;
  // Scratch columns, empty except while InsertSong rebuilds the queue.
  Column LstSong2, LstSongName2, LstSinger2, LstChannel2, LstSex2, LstLang2, LstNum2, LstSongPath2;

  // The numbered list of waiting songs, built by Song5File.
  std::string QueueText;
  // The song random play has picked (written by random play, shown by Song5File).
  std::string RandomCode, RandomName;

  // Queues the current record under TxtSongCode. False when refused because the number
  // equals the last queued one ("【 此歌已點 】" for a second).
  bool AppendCurrentRecord();
  // Moves the last pick to entry 1.
  void InsertSong();
  // Removes entry 0 (the song that has ended or was skipped).
  void DelSong();
  // Shows or hides the queue on the status line.
  void Song5File();
  // Erases the last typed digit of the song number.
  void DelBack();

  std::size_t size() const { return LstSong.size(); }
  bool empty() const { return LstSong.empty(); }
  // The eight columns in record order, and the scratch columns likewise.
  std::array<Column*, 8> columns();
  std::array<const Column*, 8> columns() const;
  std::array<Column*, 8> scratch_columns();
  // True when every column (and QueueCount) has the same length and the scratch columns are empty.
  bool in_step() const;
  // Empties the queue (end of the queue, random play taking over).
  void Clear();

 private:
  void append_row(const std::array<std::string, 8>& row);
  void set_count(std::size_t n);

  Form1& f_;
};

}  // namespace vocari::queue
