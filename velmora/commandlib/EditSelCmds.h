// The commands that change the selected entities: move, rotate (each moving the selection, or
// with Ctrl held on the last click or option bit 0 set, placing a changed copy and keeping the
// originals) and delete. Each change is one undoable action: the originals taken out (unless
// copying) and the changed copies added, which become the selection. Locked entities, and those
// on locked or hidden layers, stay as they are.
#pragma once

#include "velmora/commandlib/EditCmd.h"

// Base of the commands that work on the selection from a base point.
class CSelectionEditCmd : public CEditCmd {
 public:
  using CEditCmd::CEditCmd;
  // Ends at once (result 0) with a prompt when nothing that may change is selected.
  int StartUp(int sub) override;
  int OnLButtonDown(UINT flags, Position& pos) override;
  int OnMouseMove(UINT flags, Position& pos) override;
  int OnRButtonDown(UINT flags, Position& pos) override;
  int OnKeyDown(UINT key, UINT repeat, UINT flags) override;
  // A typed point: the base point, then the point the second click would give (copying with
  // option bit 0, as typed values come without Ctrl).
  int OnKeyInP2D(const double p[2]) override;

  // Option bit 0: copy instead of moving the originals.
  static constexpr int kOptCopy = 0x1;

 protected:
  // The changed copy of an entity for the cursor at `to`, or null when this entity cannot be
  // changed that way.
  virtual CDbEntity* Changed(CDbEntity* entity, const double to[2]) const = 0;
  virtual const wchar_t* ActionName(BOOL copying) const = 0;
  virtual const wchar_t* SecondPrompt() const = 0;
  // The kinds of typed value the second step takes.
  virtual int SecondKinds() const { return kKeyInP2D; }
  // Takes the base point and asks for the second one.
  void TakeBase(const double p[2]);
  // Applies the change for the cursor at `to` as one action and ends the command.
  BOOL Apply(const double to[2], BOOL copying);
  // The selected entities the user may change (dbIsEditable).
  std::vector<CDbEntity*> Targets() const;

  double m_base[2] = {0.0, 0.0};
};

class CMoveCmd : public CSelectionEditCmd {
 public:
  CMoveCmd(int flag, const wchar_t* name) : CSelectionEditCmd(flag, name, 0) {}

 protected:
  CDbEntity* Changed(CDbEntity* entity, const double to[2]) const override;
  const wchar_t* ActionName(BOOL copying) const override { return copying ? L"Copy" : L"Move"; }
  const wchar_t* SecondPrompt() const override {
    return L"Destination point: click, or type x,y and Enter";
  }
};

// Rotation about the base point; the second click gives the angle as the direction from the
// base point (measured from +x, counter-clockwise), or a typed value in degrees does.
class CRotateCmd : public CSelectionEditCmd {
 public:
  CRotateCmd(int flag, const wchar_t* name) : CSelectionEditCmd(flag, name, 0) {}
  int OnKeyInDouble(double degrees) override;
  // The base point itself gives no direction and is refused as the second point.
  int OnKeyInP2D(const double p[2]) override;

 protected:
  CDbEntity* Changed(CDbEntity* entity, const double to[2]) const override;
  const wchar_t* ActionName(BOOL copying) const override { return copying ? L"Copy" : L"Rotate"; }
  const wchar_t* SecondPrompt() const override {
    return L"Angle: click, or type degrees or a point x,y and Enter";
  }
  int SecondKinds() const override { return kKeyInP2D | kKeyInDouble; }
};

// Deletes the selection (as the Delete key of the selection tool does) and ends.
class CDelCmd : public CEditCmd {
 public:
  CDelCmd(int flag, const wchar_t* name) : CEditCmd(flag, name, 0) {}
  int StartUp(int sub) override;
};
